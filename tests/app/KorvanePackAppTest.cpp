#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QSettings>
#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "KorvanePackApp.h"
#include "admin/ManHinhCaiDatLanDau.h"
#include "common/ChoDen.h"
#include "common/CumThu.h"
#include "core/BoDieuPhoi.h"
#include "core/CaiDat.h"
#include "core/CameraEngine.h"
#include "gia/core/DauRaAmThanhGia.h"
#include "gia/core/KhoKhoaBoNho.h"
#include "core/TrangThaiApp.h"
#include "core/ViecNenKhoiDong.h"
#include "gia/store/DonVaoKho.h"
#include "evidence/ManHinhTraCuu.h"
#include "evidence/SaoLuu.h"
#include "stations/ManHinhHangHoan.h"
#include "gia/sources/KenhHTTPKichBan.h"
#include "store/BanGhiVideo.h"
#include "store/KhoDuLieu.h"

namespace {

QString sha256Tep(const QString& duongDan) {
    QFile f(duongDan);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return QString::fromLatin1(h.result().toHex());
}

// The application object as main builds it, on a temporary settings file and data folder, a test-pattern
// camera, a silent sound output, an in-memory keyring and a transport that never reaches a network.
struct UngDungTrenGia {
    QTemporaryDir tmp;
    const QString goc = tmp.filePath(QStringLiteral("goc"));
    const QString sao = tmp.filePath(QStringLiteral("saoluu"));
    const QString tepCaiDat = tmp.filePath(QStringLiteral("korvane.ini"));
    std::atomic<int> soYeuCauMang{0};
    std::shared_ptr<KhoKhoaBoNho> khoKhoa = std::make_shared<KhoKhoaBoNho>();
    CameraEngine* camera = nullptr;
    std::unique_ptr<KorvanePackApp> ungDung;

    explicit UngDungTrenGia(bool daCaiDatLanDau = true) {
        {
            // What the owner has set by the time the program starts: a finished first run and a chosen backup.
            CaiDat cd(tepCaiDat, std::make_shared<KhoKhoaBoNho>());
            cd.setThuMucGoc(goc);
            cd.setTenShop(QStringLiteral("Shop Thử"));
            cd.setGiayToiThieu(1);
            cd.setDaCaiDatLanDau(daCaiDatLanDau);
            cd.setCameraId(QStringLiteral("lavfi:testsrc=size=320x240:rate=15"));
            cd.setDoPhanGiai(QStringLiteral("320x240"));
            EXPECT_TRUE(QDir().mkpath(sao));
            EXPECT_TRUE(SaoLuu::danhDauThuMuc(sao));
            cd.setThuMucSaoLuu(sao);
        }
        moLai();
    }

    // A new start of the program on the same settings, keyring, camera and network: the one before is closed.
    void moLai() {
        ungDung.reset();
        camera = nullptr;
        KorvanePackApp::CanhNen canh;
        canh.tepCaiDat = tepCaiDat;
        canh.khoKhoa = khoKhoa;
        canh.taoCamera = [this] {
            auto c = std::make_unique<CameraEngine>();
            camera = c.get();
            return c;
        };
        canh.taoDauRaAmThanh = [] { return std::make_unique<DauRaAmThanhGia>(); };
        canh.kenhHTTP = std::make_shared<KenhHTTPKichBan>([this](const YeuCauHTTP&, int) {
            ++soYeuCauMang;
            PhanHoiHTTP ph;
            ph.status = 503;
            return ph;
        });
        canh.docQuyenCamera = [] { return TrangThaiApp::QuyenCamera::duocPhep; };
        ungDung = std::make_unique<KorvanePackApp>(std::move(canh));
    }

    // A recording without a code, stopped after two seconds: the record the coordinator saved, none when it did
    // not start or not end.
    std::optional<BanGhiVideo> quayHaiGiay() {
        BoDieuPhoi& dp = *ungDung->trangThai().dieuPhoi();
        dp.quayKhongMa();
        if (!choDen([&] { return camera->dangGhi(); })) {
            ADD_FAILURE() << dp.thongBao().value_or(QString()).toStdString();
            return std::nullopt;
        }
        if (!choDen([&] { return camera->giayDaGhi() >= 2; })) return std::nullopt;
        dp.ketThucQuay();
        if (!choDen([&] { return dp.trangThai() == BoDieuPhoi::TrangThai::nghi && dp.banGhiVuaLuu(); }))
            return std::nullopt;
        return *dp.banGhiVuaLuu();
    }
};

}  // namespace

// Start-up builds every service from the application object's own wiring, and a recording saved by its
// coordinator is mirrored into the backup folder by its backup, byte for byte.
TEST(KorvanePackApp, VideoVuaLuuDenThuMucSaoLuu) {
    UngDungTrenGia u;
    u.ungDung->hien();
    TrangThaiApp& tt = u.ungDung->trangThai();
    ASSERT_TRUE(choDen([&] { return tt.dieuPhoi() && tt.dongBo() && tt.saoLuu(); }));
    ASSERT_NE(u.camera, nullptr);
    // The camera is opened by start-up itself, with the device the settings name.
    ASSERT_TRUE(choDen([&] { return u.camera->dangChay() && u.camera->doPhanGiai() == QStringLiteral("320x240"); }))
        << u.camera->loiCamera().toStdString();

    const std::optional<BanGhiVideo> daQuay = u.quayHaiGiay();
    ASSERT_TRUE(daQuay.has_value());
    const BanGhiVideo bg = *daQuay;
    ASSERT_TRUE(QFileInfo(bg.filePath).isFile()) << bg.filePath.toStdString();
    ASSERT_TRUE(bg.filePath.startsWith(u.goc + QLatin1Char('/')));
    EXPECT_EQ(sha256Tep(bg.filePath), bg.sha256);
    const QString banSao = u.sao + QLatin1Char('/') + QDir(u.goc).relativeFilePath(bg.filePath);
    ASSERT_TRUE(choDen([&] { return QFileInfo(banSao).size() == bg.bytes; })) << banSao.toStdString();
    EXPECT_EQ(sha256Tep(banSao), bg.sha256);
    EXPECT_EQ(u.soYeuCauMang.load(), 0);  // no platform chosen: the sync engine asks nothing
}

// Every entry of the window opens its own screen on the services start-up built: none falls back to the
// empty page that a builder missing one of them would leave.
TEST(KorvanePackApp, MoiManHinhDungTrenDichVuCuaUngDung) {
    UngDungTrenGia u;
    u.ungDung->hien();
    TrangThaiApp& tt = u.ungDung->trangThai();
    ASSERT_TRUE(choDen([&] { return tt.dieuPhoi() && tt.dongBo() && tt.saoLuu(); }));
    KhungChinh& khung = *u.ungDung->khungChinh();
    using MH = KhungChinh::ManHinh;
    const std::vector<std::pair<MH, const char*>> cac{
        {MH::hangHoan, "ManHinhHangHoan"}, {MH::traCuu, "ManHinhTraCuu"}, {MH::doiSoat, "ManHinhDoiSoat"},
        {MH::thuMay, "ManHinhThuMay"},     {MH::caiDat, "ManHinhCaiDat"}, {MH::dongGoi, "ManHinhDongGoi"},
    };
    for (const auto& [manHinh, lop] : cac) {
        SCOPED_TRACE(lop);
        khung.chonManHinh(manHinh);
        ASSERT_TRUE(choDen([&] {
            return khung.tenNoiDung() == QStringLiteral("manHinh:") + KhungChinh::tieuDe(manHinh);
        })) << khung.tenNoiDung().toStdString();
        ASSERT_NE(khung.noiDungChiTiet(), nullptr);
        EXPECT_STREQ(khung.noiDungChiTiet()->metaObject()->className(), lop);
        if (manHinh != MH::caiDat) continue;
        // The settings screen's sync and backup cards act on the engine and the backup themselves.
        for (const char* nut : {"nutDongBoNgay", "nutLay30Ngay", "nutSaoLuuBu"}) {
            auto* b = khung.noiDungChiTiet()->findChild<QPushButton*>(QString::fromLatin1(nut));
            ASSERT_NE(b, nullptr) << nut;
            EXPECT_TRUE(choDen([b] { return b->isEnabled(); })) << nut;
        }
    }
}

// A keyboard-wedge scanner right after each screen is opened from the sidebar: the code lands in the field the
// screen invites and does there what a scan does, or the window says that this screen takes no scan. It never
// vanishes without a word.
TEST(KorvanePackApp, MaQuetNgaySauKhiMoManHinhKhongBaoGioMat) {
    UngDungTrenGia u;
    u.ungDung->hien();
    TrangThaiApp& tt = u.ungDung->trangThai();
    ASSERT_TRUE(choDen([&] { return tt.dieuPhoi() && tt.dongBo() && tt.saoLuu(); }));
    QWidget* cuaSo = u.ungDung->khungChinh()->window();
    cuaSo->activateWindow();
    ASSERT_TRUE(choDen([&] { return cuaSo->isActiveWindow(); }));
    KhungChinh& khung = *u.ungDung->khungChinh();
    using MH = KhungChinh::ManHinh;
    const auto bam = [&](MH m) {
        QListWidget* ds = khung.danhSach();
        const QPoint o = ds->visualItemRect(ds->item(int(KhungChinh::tatCa().indexOf(m)))).center();
        QTest::mouseClick(ds->viewport(), Qt::LeftButton, {}, o);
        QCoreApplication::processEvents();
    };
    const auto quet = [&](const QString& ma) {
        QWidget* dich = QApplication::focusWidget() ? QApplication::focusWidget() : cuaSo;
        QTest::keyClicks(dich, ma);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : cuaSo, Qt::Key_Return);
        QCoreApplication::processEvents();
    };
    for (MH m : {MH::hangHoan, MH::traCuu, MH::doiSoat, MH::thuMay, MH::caiDat}) {
        const QString ma = QStringLiteral("SPX7788") + QString::number(int(m));
        SCOPED_TRACE(KhungChinh::tieuDe(m).toStdString());
        bam(m);
        ASSERT_EQ(khung.manHinh(), m);
        quet(ma);
        if (auto* hoan = qobject_cast<ManHinhHangHoan*>(khung.noiDungChiTiet())) {
            EXPECT_EQ(hoan->moHinh().tuKhoa(), ma);  // searched, as a typed keyword
            EXPECT_TRUE(hoan->moHinh().khongThayDon());
        } else if (auto* traCuu = qobject_cast<ManHinhTraCuu*>(khung.noiDungChiTiet())) {
            EXPECT_EQ(traCuu->tuKhoa(), ma);
        } else {
            // A screen with no field for a code: the window names the code and where scans belong.
            ASSERT_TRUE(khung.chuMaLac().has_value());
            EXPECT_EQ(*khung.chuMaLac(), KhungChinh::kMaLac.arg(ma, KhungChinh::tieuDe(m)));
            auto* o = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            EXPECT_FALSE(o && o->text().contains(ma)) << "the code went into a field of the screen";
        }
    }
    // Another screen: the notice of the last one goes with it.
    bam(MH::dongGoi);
    EXPECT_FALSE(khung.chuMaLac().has_value());
}

// The first run's data folder: chosen in the wizard's storage step, it is the one the store uses at once. The
// first recording, its record and its journal lines land there, and the next start opens it and finds them.
TEST(KorvanePackApp, ThuMucChonLucCaiDatLanDauDungNgay) {
    const QString moi = [] {
        static QTemporaryDir thuMuc;
        return thuMuc.filePath(QStringLiteral("Kho moi"));
    }();
    {
        UngDungTrenGia u(false);
        const QString tepCaiDat = u.tepCaiDat;
        u.ungDung->hien();
        TrangThaiApp& tt = u.ungDung->trangThai();
        // The move waits for the work behind the desk on the folder in use, which is quick on an empty one.
        ASSERT_TRUE(choDen(
            [&] { return tt.dieuPhoi() && tt.dongBo() && tt.saoLuu() && tt.viecNen() && !tt.viecNen()->dangChay(); }));
        KhungChinh& khung = *u.ungDung->khungChinh();
        ASSERT_TRUE(choDen([&] { return khung.sheetCaiDatLanDau() != nullptr; }));
        auto* wizard = khung.sheetCaiDatLanDau()->findChild<ManHinhCaiDatLanDau*>();
        ASSERT_NE(wizard, nullptr);
        wizard->datChonThuMuc([&](QWidget*, const QString&, std::function<void(std::optional<QString>)> xong) {
            xong(moi);
        });
        wizard->chonThuMuc();
        EXPECT_EQ(wizard->loiThuMuc(), std::nullopt);
        ASSERT_EQ(tt.kho()->thuMucGoc(), moi);
        wizard->hoanTat();

        ASSERT_TRUE(choDen([&] { return u.camera && u.camera->dangChay(); }));
        const std::optional<BanGhiVideo> daQuay = u.quayHaiGiay();
        ASSERT_TRUE(daQuay.has_value());
        const BanGhiVideo bg = *daQuay;
        EXPECT_TRUE(bg.filePath.startsWith(moi + QLatin1Char('/'))) << bg.filePath.toStdString();
        EXPECT_TRUE(QFileInfo(bg.filePath).isFile());
        EXPECT_TRUE(QFileInfo::exists(moi + QStringLiteral("/data/app.log.jsonl")));
        EXPECT_TRUE(tt.kho()->nhatKy().kiemTra().ok);
        // Nothing of the recording went to the folder the store was first opened on.
        EXPECT_FALSE(QFileInfo::exists(u.goc + QStringLiteral("/videos/") +
                                       QDir(moi + QStringLiteral("/videos")).relativeFilePath(bg.filePath)));
        EXPECT_FALSE(QFileInfo::exists(u.goc + QStringLiteral("/data/recordings")) &&
                     !QDir(u.goc + QStringLiteral("/data/recordings")).isEmpty(QDir::Files));

        // The next start, on the settings the wizard left: the same folder, with the recording in it.
        u.ungDung.reset();
        CaiDat cd(tepCaiDat, std::make_shared<KhoKhoaBoNho>());
        EXPECT_EQ(cd.thuMucGoc(), moi);
        KhoDuLieu kho(cd.thuMucGoc());
        ASSERT_FALSE(kho.moKho().has_value());
        kho.napTatCa(8);
        ASSERT_TRUE(kho.videoTheoId().contains(bg.id));
        EXPECT_EQ(kho.videoTheoId().value(bg.id).sha256, bg.sha256);
    }
}

// Closing the program's own window mid-recording is held off until the recording is saved: the guard the
// application installs on its window, not one a test puts there.
TEST(KorvanePackApp, DongCuaSoCuaUngDungKhiDangQuayThiLuuXongMoiDong) {
    UngDungTrenGia u;
    u.ungDung->hien();
    TrangThaiApp& tt = u.ungDung->trangThai();
    ASSERT_TRUE(choDen([&] { return tt.dieuPhoi() && u.camera && u.camera->dangChay(); }));
    BoDieuPhoi& dp = *tt.dieuPhoi();
    dp.quayKhongMa();
    ASSERT_TRUE(choDen([&] { return u.camera->giayDaGhi() >= 1; })) << dp.thongBao().value_or(QString()).toStdString();

    QWidget* cuaSo = u.ungDung->khungChinh()->window();
    ASSERT_TRUE(cuaSo->isVisible());
    EXPECT_FALSE(cuaSo->close());  // held open while the recording is saved
    EXPECT_TRUE(cuaSo->isVisible());
    ASSERT_TRUE(choDen([&] { return !cuaSo->isVisible(); }));
    EXPECT_EQ(dp.trangThai(), BoDieuPhoi::TrangThai::nghi);
    ASSERT_TRUE(dp.banGhiVuaLuu());
    EXPECT_TRUE(QFileInfo(dp.banGhiVuaLuu()->filePath).isFile());
    EXPECT_EQ(sha256Tep(dp.banGhiVuaLuu()->filePath), dp.banGhiVuaLuu()->sha256);
}

namespace {

// A data folder another installation filled: a video filmed on each of the days given (days before today), each
// with its record and file, as that installation left them.
struct ThuMucDaCoVideo {
    QStringList tepCu;  // files of the videos more than 60 days old
    QDate ngayCuNhat;
    ThuMucDaCoVideo(const QString& goc, const QList<int>& cacNgayTruoc) {
        KhoDuLieu kho(goc);
        EXPECT_FALSE(kho.moKho().has_value());
        kho.napTatCa(8);
        const QDateTime bayGio = QDateTime::currentDateTime();
        for (const int ngay : cacNgayTruoc) {
            const QDateTime luc = bayGio.addDays(-ngay);
            BanGhiVideo v;
            v.id = QStringLiteral("cu-%1").arg(ngay);
            v.code = QStringLiteral("SPXCU%1").arg(ngay);
            v.bytes = 3;
            v.startedAt = v.endedAt = luc.toUTC().toString(Qt::ISODate);
            v.filePath = kho.duongDanVideoMoi(v.code, luc, false);
            v.fileName = QFileInfo(v.filePath).fileName();
            QFile f(v.filePath);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("mp4");
            kho.ghiBanGhiVideo(v);
            if (ngay > 60) tepCu << v.filePath;
            if (!ngayCuNhat.isValid() || luc.date() < ngayCuNhat) ngayCuNhat = luc.date();
        }
    }
};

int demDonDep(const QString& goc) {
    QFile f(goc + QStringLiteral("/data/app.log.jsonl"));
    return f.open(QIODevice::ReadOnly) ? int(f.readAll().count("\"event\":\"cleanup\"")) : 0;
}

QString caiDatDaLuu(const QString& tepCaiDat, const QString& khoa) {
    return QSettings(tepCaiDat, QSettings::IniFormat).value(QStringLiteral("korvane.") + khoa).toString();
}

// Start-up built everything and its work behind the desk is over.
bool choKhoiDongXong(TrangThaiApp& tt) {
    return choDen(
        [&] { return tt.dieuPhoi() && tt.dongBo() && tt.saoLuu() && tt.viecNen() && !tt.viecNen()->dangChay(); });
}

ManHinhCaiDatLanDau* moWizard(UngDungTrenGia& u) {
    KhungChinh& khung = *u.ungDung->khungChinh();
    if (!choDen([&] { return khung.sheetCaiDatLanDau() != nullptr; })) return nullptr;
    return khung.sheetCaiDatLanDau()->findChild<ManHinhCaiDatLanDau*>();
}

void chonThuMuc(ManHinhCaiDatLanDau& wizard, const QString& thuMuc) {
    wizard.datChonThuMuc(
        [thuMuc](QWidget*, const QString&, std::function<void(std::optional<QString>)> xong) { xong(thuMuc); });
    wizard.chonThuMuc();
}

}  // namespace

// A new installation (a reinstall, another user account, a lost settings file) that meets data folders another
// installation filled removes none of their videos until the owner has chosen how long to keep them: the wizard's
// storage step says, for the folder in use and for the one chosen there, how many videos it holds, since when and
// how many the retention would remove; going on from that step is the choice, and the next start acts on it.
TEST(KorvanePackApp, CaiMoiGapThuMucDaCoVideoKhongXoaGiKhiChuaChonSoNgayGiu) {
    UngDungTrenGia u(false);
    const ThuMucDaCoVideo macDinh(u.goc, {0, 90, 100});
    const QString khac = u.tmp.filePath(QStringLiteral("o khac"));
    const ThuMucDaCoVideo daChon(khac, {1, 95});
    u.ungDung->hien();
    TrangThaiApp& tt = u.ungDung->trangThai();
    ASSERT_TRUE(choKhoiDongXong(tt));
    for (const QString& tep : macDinh.tepCu) EXPECT_TRUE(QFileInfo::exists(tep)) << tep.toStdString();
    EXPECT_EQ(demDonDep(u.goc), 0);
    EXPECT_EQ(tt.soVideo(), 3);
    EXPECT_TRUE(u.ungDung->khungChinh()->nhanViecNen()->text().contains(QStringLiteral("Chưa chọn số ngày giữ")))
        << u.ungDung->khungChinh()->nhanViecNen()->text().toStdString();

    ManHinhCaiDatLanDau* wizard = moWizard(u);
    ASSERT_NE(wizard, nullptr);
    wizard->nutTiepTuc()->click();
    ASSERT_EQ(wizard->buoc(), 1);
    ASSERT_TRUE(choDen([&] { return wizard->chuVideoCoSan().startsWith(QStringLiteral("Thư mục này đã có")); }));
    EXPECT_EQ(wizard->chuVideoCoSan(),
              QStringLiteral("Thư mục này đã có 3 video, cũ nhất quay ngày %1. Giữ 60 ngày thì 2 video trong đó sẽ bị "
                             "xoá ở lần mở ứng dụng sau; muốn giữ lại thì tăng số ngày.")
                  .arg(macDinh.ngayCuNhat.toString(QStringLiteral("dd/MM/yyyy"))));

    chonThuMuc(*wizard, khac);
    ASSERT_EQ(wizard->loiThuMuc(), std::nullopt);
    ASSERT_EQ(tt.kho()->thuMucGoc(), khac);
    ASSERT_TRUE(choDen([&] { return wizard->chuVideoCoSan().contains(QStringLiteral("2 video")); }))
        << wizard->chuVideoCoSan().toStdString();
    EXPECT_TRUE(wizard->chuVideoCoSan().contains(daChon.ngayCuNhat.toString(QStringLiteral("dd/MM/yyyy"))));
    EXPECT_TRUE(wizard->chuVideoCoSan().contains(QStringLiteral("1 video trong đó sẽ bị xoá")));
    EXPECT_NE(caiDatDaLuu(u.tepCaiDat, QStringLiteral("daChonSoNgayGiu")), QStringLiteral("true"));

    // Going on is the choice; nothing is removed in this run.
    wizard->nutTiepTuc()->click();
    EXPECT_EQ(caiDatDaLuu(u.tepCaiDat, QStringLiteral("daChonSoNgayGiu")), QStringLiteral("true"));
    EXPECT_EQ(u.ungDung->khungChinh()->nhanViecNen()->text(),
              QStringLiteral("Đã chọn giữ video 60 ngày: video cũ hơn được dọn từ lần mở ứng dụng sau."));
    wizard->hoanTat();
    cum_thu::chay(300);
    for (const QString& tep : daChon.tepCu) EXPECT_TRUE(QFileInfo::exists(tep)) << tep.toStdString();
    EXPECT_EQ(demDonDep(khac), 0);

    // The next start, on the folder chosen, removes what is older than the 60 days chosen, and only that.
    u.moLai();
    u.ungDung->hien();
    ASSERT_TRUE(choKhoiDongXong(u.ungDung->trangThai()));
    for (const QString& tep : daChon.tepCu) EXPECT_FALSE(QFileInfo::exists(tep)) << tep.toStdString();
    EXPECT_EQ(demDonDep(khac), 1);
    EXPECT_EQ(u.ungDung->trangThai().soVideo(), 1);
    for (const QString& tep : macDinh.tepCu) EXPECT_TRUE(QFileInfo::exists(tep)) << "a folder no longer in use";
}

// The wizard's folder move is all or nothing, and says which: a folder that cannot take the orders synced so far
// leaves the old folder in use with its orders, and says why; going back and choosing another folder, one that
// already holds videos, moves the store as a first choice would, and says that the journal lines written before
// stay in the old folder; a third choice after that is taken too. The next start opens the last folder chosen,
// with the order in it.
TEST(KorvanePackApp, ChuyenThuMucLucCaiDatLanDauHoanTatHoacGiuThuMucCu) {
    UngDungTrenGia u(false);
    u.ungDung->hien();
    TrangThaiApp& tt = u.ungDung->trangThai();
    ASSERT_TRUE(choKhoiDongXong(tt));
    DonHang don;
    don.id = QStringLiteral("D-8801");
    don.createdAt = don.updatedAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    don.trackings = {MaVanDon{QStringLiteral("SPXCHUYEN01"), QStringLiteral("SPX")}};
    donVaoKho(*tt.kho(), don);

    ManHinhCaiDatLanDau* wizard = moWizard(u);
    ASSERT_NE(wizard, nullptr);
    wizard->nutTiepTuc()->click();
    // Something that is no folder where the new folder's orders belong: they cannot be written there.
    const QString hong = u.tmp.filePath(QStringLiteral("hong"));
    ASSERT_TRUE(QDir().mkpath(hong + QStringLiteral("/data")));
    {
        QFile f(hong + QStringLiteral("/data/orders"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    chonThuMuc(*wizard, hong);
    ASSERT_TRUE(wizard->loiThuMuc().has_value());
    EXPECT_TRUE(wizard->loiThuMuc()->startsWith(QStringLiteral("Chưa chuyển được sang thư mục này: không ghi được")))
        << wizard->loiThuMuc()->toStdString();
    EXPECT_TRUE(wizard->loiThuMuc()->endsWith(QStringLiteral("Vẫn dùng thư mục cũ (%1).").arg(u.goc)));
    EXPECT_EQ(tt.kho()->thuMucGoc(), u.goc);
    EXPECT_EQ(caiDatDaLuu(u.tepCaiDat, QStringLiteral("thuMucGoc")), u.goc);
    EXPECT_EQ(tt.kho()->donTheoMa(QStringLiteral("SPXCHUYEN01")).value_or(DonHang()).id, don.id);

    // Back and forth in the wizard, then a folder another installation filled.
    wizard->nutQuayLai()->click();
    wizard->nutTiepTuc()->click();
    ASSERT_EQ(wizard->buoc(), 1);
    const QString khac = u.tmp.filePath(QStringLiteral("khac"));
    const ThuMucDaCoVideo daCo(khac, {3});
    chonThuMuc(*wizard, khac);
    ASSERT_EQ(wizard->loiThuMuc(), std::nullopt);
    EXPECT_EQ(tt.kho()->thuMucGoc(), khac);
    EXPECT_TRUE(wizard->chuDoiThuMuc().startsWith(QStringLiteral("Đã chuyển sang thư mục này")))
        << wizard->chuDoiThuMuc().toStdString();
    EXPECT_TRUE(wizard->chuDoiThuMuc().contains(QStringLiteral("dòng nhật ký ghi từ lúc mở ứng dụng tới giờ vẫn nằm "
                                                               "trong thư mục cũ (%1)")
                                                    .arg(u.goc)));
    EXPECT_EQ(tt.soVideo(), 1);

    wizard->nutQuayLai()->click();
    wizard->nutTiepTuc()->click();
    const QString ba = u.tmp.filePath(QStringLiteral("ba"));
    chonThuMuc(*wizard, ba);
    ASSERT_EQ(wizard->loiThuMuc(), std::nullopt) << "a folder holding videos does not keep the store";
    EXPECT_EQ(tt.kho()->thuMucGoc(), ba);
    wizard->hoanTat();

    u.moLai();
    u.ungDung->hien();
    TrangThaiApp& sau = u.ungDung->trangThai();
    ASSERT_TRUE(choKhoiDongXong(sau));
    EXPECT_EQ(sau.kho()->thuMucGoc(), ba);
    EXPECT_EQ(sau.kho()->donTheoMa(QStringLiteral("SPXCHUYEN01")).value_or(DonHang()).id, don.id);
    EXPECT_TRUE(sau.kho()->nhatKy().kiemTra().ok);
}
