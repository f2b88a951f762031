#include <gtest/gtest.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "KorvanePackApp.h"
#include "LoiNhapXuatGia.h"
#include "admin/ManHinhCaiDatLanDau.h"
#include "common/ChoDen.h"
#include "common/CumThu.h"
#include "core/BoDieuPhoi.h"
#include "core/CaiDat.h"
#include "core/CameraEngine.h"
#include "core/TrangThaiApp.h"
#include "core/ViecNenKhoiDong.h"
#include "gia/store/DonVaoKho.h"
#include "evidence/ManHinhTraCuu.h"
#include "evidence/SaoLuu.h"
#include "evidence/TrinhPhatVideo.h"
#include "gia/core/DauRaAmThanhGia.h"
#include "gia/core/KhoKhoaBoNho.h"
#include "gia/sources/KenhHTTPKichBan.h"
#include "stations/BangDon.h"
#include "stations/ManHinhDongGoi.h"
#include "stations/ManHinhHangHoan.h"
#include "store/BanGhiVideo.h"
#include "store/KhoDuLieu.h"

namespace {

// Every file and folder below `tu`, copied to the same place below `den`.
bool chepThuMuc(const QString& tu, const QString& den) {
    QDirIterator it(tu, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    if (!QDir().mkpath(den)) return false;
    while (it.hasNext()) {
        const QString p = it.next();
        const QString dich = den + QLatin1Char('/') + QDir(tu).relativeFilePath(p);
        if (QFileInfo(p).isDir() ? !QDir().mkpath(dich) : !QFile::copy(p, dich)) return false;
    }
    return true;
}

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
        datCaiDat(daCaiDatLanDau);
        moUngDung();
    }

    void datCaiDat(bool daCaiDatLanDau) {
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
    }

    // The application object on the settings file as it stands: a start of the program.
    void moUngDung() {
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

    void batVaCho() {
        ungDung->hien();
        TrangThaiApp& tt = ungDung->trangThai();
        ASSERT_TRUE(choDen([&] { return tt.dieuPhoi() && tt.dongBo() && tt.saoLuu(); }));
    }

    // The found files judged and the retention cleanup done, behind the desk.
    bool choViecNenXong() {
        TrangThaiApp& tt = ungDung->trangThai();
        return choDen([&] { return tt.viecNen() && !tt.viecNen()->dangChay(); });
    }

    // A recording of `ma`, typed at the desk, stopped by the same code after `giay` seconds; whatever the stop saved.
    void quayMa(const QString& ma, int giay) {
        BoDieuPhoi& dp = *ungDung->trangThai().dieuPhoi();
        dp.nhapMaTay(ma);
        ASSERT_TRUE(choDen([&] { return camera->dangGhi(); })) << dp.thongBao().value_or(QString()).toStdString();
        ASSERT_TRUE(choDen([&] { return camera->giayDaGhi() >= giay; }));
        dp.nhapMaTay(ma);
        ASSERT_TRUE(choDen([&] { return dp.trangThai() == BoDieuPhoi::TrangThai::nghi && !camera->dangGhi(); }));
    }
    QStringList tepCuaMa(const QString& ma) const {
        QStringList ds;
        for (const BanGhiVideo& v : ungDung->trangThai().kho()->videoTheoId())
            if (v.code == ma) ds << v.filePath;
        ds.sort();
        return ds;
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
    u.moUngDung();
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

    u.moUngDung();
    u.ungDung->hien();
    TrangThaiApp& sau = u.ungDung->trangThai();
    ASSERT_TRUE(choKhoiDongXong(sau));
    EXPECT_EQ(sau.kho()->thuMucGoc(), ba);
    EXPECT_EQ(sau.kho()->donTheoMa(QStringLiteral("SPXCHUYEN01")).value_or(DonHang()).id, don.id);
    EXPECT_TRUE(sau.kho()->nhatKy().kiemTra().ok);
}

// The data folder copied to a new machine and opened there: every record names the old folder, which is gone. The
// lookup plays and checks the video from the folder in use, and the backup's catch-up copies it from there instead
// of skipping it.
TEST(KorvanePackApp, ThuMucDuLieuChepSangMayMoiVanThayVideo) {
    UngDungTrenGia u;
    u.batVaCho();
    ASSERT_TRUE(choDen([&] { return u.camera && u.camera->dangChay(); }));
    const std::optional<BanGhiVideo> daQuay = u.quayHaiGiay();
    ASSERT_TRUE(daQuay.has_value());
    const BanGhiVideo bg = *daQuay;
    const QString tuongDoi = QDir(u.goc).relativeFilePath(bg.filePath);
    ASSERT_TRUE(choDen([&] { return QFileInfo::exists(u.sao + QLatin1Char('/') + tuongDoi); }));
    u.ungDung.reset();

    // The new machine: the folder at another place, the old one gone, an empty backup drive.
    const QString moi = u.tmp.filePath(QStringLiteral("may moi/Korvane Zize"));
    ASSERT_TRUE(chepThuMuc(u.goc, moi));
    ASSERT_TRUE(QDir(u.goc).removeRecursively());
    ASSERT_TRUE(QDir(u.sao + QStringLiteral("/videos")).removeRecursively());
    {
        CaiDat cd(u.tepCaiDat, std::make_shared<KhoKhoaBoNho>());
        cd.setThuMucGoc(moi);
    }
    u.moUngDung();
    u.batVaCho();
    TrangThaiApp& tt = u.ungDung->trangThai();
    ASSERT_EQ(tt.kho()->videoTheoId().value(bg.id).filePath, bg.filePath);  // the stored path is kept as it was

    KhungChinh& khung = *u.ungDung->khungChinh();
    khung.chonManHinh(KhungChinh::ManHinh::traCuu);
    auto* traCuu = qobject_cast<ManHinhTraCuu*>(khung.noiDungChiTiet());
    ASSERT_NE(traCuu, nullptr);
    traCuu->tim();
    traCuu->chonTheoId(bg.id);
    ASSERT_EQ(traCuu->idDangChon(), bg.id);
    EXPECT_EQ(traCuu->chiTiet()->findChild<QWidget*>(QStringLiteral("khongConFile")), nullptr);
    ASSERT_NE(traCuu->trinhPhat(), nullptr);
    EXPECT_EQ(traCuu->trinhPhat()->duongDan(), moi + QLatin1Char('/') + tuongDoi);
    EXPECT_TRUE(traCuu->nutMoVideo()->isEnabled());
    traCuu->kiemTraNguyenVen();
    ASSERT_TRUE(traCuu->ketQuaKiemTra());
    EXPECT_TRUE(traCuu->ketQuaKiemTra()->ok) << traCuu->ketQuaKiemTra()->chu.toStdString();

    CongSaoLuu& saoLuu = *tt.saoLuu();
    saoLuu.saoLuuBuToanBo();
    ASSERT_TRUE(choDen([&] { return !saoLuu.dangChay() && saoLuu.trangThai().startsWith(QStringLiteral("Xong")); }));
    EXPECT_EQ(saoLuu.trangThai(), QStringLiteral("Xong — 1 video đã có bản sao."));
    EXPECT_EQ(sha256Tep(u.sao + QLatin1Char('/') + tuongDoi), bg.sha256);
}

// The same label filmed twice within a minute, the first time on a disk that refused the journal and the records for a
// moment: the first recording lost its start line and its record. The second one's start line names its own file, so
// the next start takes the first file in by its name instead of counting it explained, and says so.
TEST(KorvanePackApp, VideoMatDongNhatKyDuocNhanLaiDuNgayCaKhiQuayLaiCungMa) {
    UngDungTrenGia u;
    u.batVaCho();
    ASSERT_TRUE(choDen([&] { return u.camera && u.camera->dangChay(); }));
    BoDieuPhoi& dp = *u.ungDung->trangThai().dieuPhoi();
    {
        LoiNhapXuatGia::TrongPhamVi tat;
        LoiNhapXuatGia::hetChoKhiGhi(".jsonl");
        u.quayMa(QStringLiteral("SPXLAP01"), 2);
        EXPECT_GE(LoiNhapXuatGia::soLanDaLoi(), 2);
        EXPECT_TRUE(dp.thongBao().value_or(QString()).startsWith(
            QStringLiteral("Quay xong nhưng KHÔNG ghi được bản ghi vào kho dữ liệu. Lỗi ổ đĩa: ổ đĩa đã đầy.")))
            << dp.thongBao().value_or(QString()).toStdString();
    }
    // A moment later the label is shown again and this recording is saved as usual.
    choDen([] { return false; }, 1200);
    u.quayMa(QStringLiteral("SPXLAP01"), 1);
    ASSERT_EQ(u.tepCuaMa(QStringLiteral("SPXLAP01")).size(), 1);
    QStringList tep;
    QDirIterator it(u.goc + QStringLiteral("/videos"), {QStringLiteral("*.mp4")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) tep << it.next();
    tep.sort();
    ASSERT_EQ(tep.size(), 2);

    u.moUngDung();
    u.batVaCho();
    ASSERT_TRUE(u.choViecNenXong());
    BoDieuPhoi& lai = *u.ungDung->trangThai().dieuPhoi();
    EXPECT_EQ(u.tepCuaMa(QStringLiteral("SPXLAP01")), tep);
    EXPECT_EQ(lai.thongBao(),
              QStringLiteral("Đã giữ lại 1 video tìm thấy trong thư mục videos mà nhật ký không có dòng "
                             "bắt đầu quay — mã và giờ lấy theo tên file, tra theo mã như video "
                             "thường."));
    EXPECT_TRUE(u.ungDung->trangThai().kho()->nhatKy().kiemTra().ok);
}

// A disk full for a moment mid-recording, then a normal close: the next start keeps the video the disk cut short and
// says its save failed, not that the program was stopped midway.
TEST(KorvanePackApp, VideoODiaDayRoiDongBinhThuongKhongBaoLaDungNgang) {
    UngDungTrenGia u;
    u.batVaCho();
    ASSERT_TRUE(choDen([&] { return u.camera && u.camera->dangChay(); }));
    BoDieuPhoi& dp = *u.ungDung->trangThai().dieuPhoi();
    dp.nhapMaTay(QStringLiteral("SPXDAYDONG"));
    ASSERT_TRUE(choDen([&] { return u.camera->giayDaGhi() >= 2; }));
    {
        LoiNhapXuatGia::TrongPhamVi tat;
        LoiNhapXuatGia::hetChoKhiGhi(".mp4");
        ASSERT_TRUE(choDen([&] { return dp.trangThai() == BoDieuPhoi::TrangThai::nghi && !u.camera->dangGhi(); }));
    }
    EXPECT_TRUE(dp.thongBao().value_or(QString()).startsWith(QStringLiteral("Mã SPXDAYDONG CHƯA có bằng chứng")));
    QWidget* cuaSo = u.ungDung->khungChinh()->window();
    EXPECT_TRUE(cuaSo->close());

    u.moUngDung();
    u.batVaCho();
    ASSERT_TRUE(u.choViecNenXong());
    EXPECT_EQ(
        u.ungDung->trangThai().dieuPhoi()->thongBao(),
        QStringLiteral("Đã giữ lại 1 video mà lần chạy trước không lưu được bản ghi (ổ đĩa đầy hoặc lỗi ghi) — tra "
                       "theo mã như video thường."));
    ASSERT_EQ(u.tepCuaMa(QStringLiteral("SPXDAYDONG")).size(), 1);
}

// Closing the window while earlier parcels are still being saved on a slow disk (every sync of the data folder held):
// the desk says how many videos are still being saved, a label shown meanwhile is answered instead of dropped, and the
// window closes once both videos are saved, with no recording started for that label.
TEST(KorvanePackApp, DongKhiConVideoDangLuuThiNoiVaTraLoiMaQuet) {
    UngDungTrenGia u;
    {
        // Each label is a parcel of its own, not a serial of the one being filmed.
        CaiDat cd(u.tepCaiDat, std::make_shared<KhoKhoaBoNho>());
        cd.setGhiSerial(false);
    }
    u.moUngDung();
    u.batVaCho();
    ASSERT_TRUE(choDen([&] { return u.camera && u.camera->dangChay(); }));
    BoDieuPhoi& dp = *u.ungDung->trangThai().dieuPhoi();
    KhungChinh& khung = *u.ungDung->khungChinh();
    QWidget* cuaSo = khung.window();
    LoiNhapXuatGia::TrongPhamVi tat;
    LoiNhapXuatGia::chamKhiDongBo(QFileInfo(u.goc).canonicalFilePath().toStdString() + "/data/",
                                  std::chrono::minutes(5));

    dp.nhapMaTay(QStringLiteral("SPXDONG1"));
    ASSERT_TRUE(choDen([&] { return u.camera->giayDaGhi() >= 1; }));
    dp.nhapMaTay(QStringLiteral("SPXDONG2"));  // the first is saved behind the second
    ASSERT_TRUE(choDen([&] { return u.camera->dangGhi() && dp.maHienTai() == QStringLiteral("SPXDONG2"); }));
    ASSERT_TRUE(choDen([&] { return u.camera->giayDaGhi() >= 1; }));
    khung.chonManHinh(KhungChinh::ManHinh::traCuu);  // refused while recording: the desk stays in view

    EXPECT_FALSE(cuaSo->close());
    ASSERT_TRUE(choDen([&] { return !u.camera->dangGhi(); }));
    EXPECT_TRUE(cuaSo->isVisible());
    EXPECT_EQ(dp.thongBao(), BoDieuPhoi::kDangLuuDeDong.arg(2));
    auto* dongGoi = qobject_cast<ManHinhDongGoi*>(khung.noiDungChiTiet());
    ASSERT_NE(dongGoi, nullptr);
    EXPECT_EQ(dongGoi->chuThongBao(), BoDieuPhoi::kDangLuuDeDong.arg(2));
    // The order panel no longer invites a label.
    EXPECT_NE(dongGoi->bangDon()->findChild<QWidget*>(QStringLiteral("dangDong")), nullptr);
    EXPECT_EQ(dongGoi->bangDon()->findChild<QWidget*>(QStringLiteral("goiYBatDau")), nullptr);

    // A scanner types the next label into the desk's field.
    QTest::keyClicks(dongGoi->oNhapMa(), QStringLiteral("SPXDONG3"));
    QTest::keyClick(dongGoi->oNhapMa(), Qt::Key_Return);
    ASSERT_TRUE(choDen([&] { return dp.thongBao() != BoDieuPhoi::kDangLuuDeDong.arg(2); }));
    EXPECT_EQ(dp.thongBao(), BoDieuPhoi::kDangDongKhongQuay.arg(QStringLiteral("SPXDONG3")));
    EXPECT_TRUE(dp.thongBaoLaLoi());
    choDen([] { return false; }, 500);
    EXPECT_FALSE(u.camera->dangGhi());
    EXPECT_TRUE(cuaSo->isVisible());

    LoiNhapXuatGia::thaDongBo();
    ASSERT_TRUE(choDen([&] { return !cuaSo->isVisible(); }, 60000)) << dp.thongBao().value_or(QString()).toStdString();
    EXPECT_EQ(u.tepCuaMa(QStringLiteral("SPXDONG1")).size(), 1);
    EXPECT_EQ(u.tepCuaMa(QStringLiteral("SPXDONG2")).size(), 1);
    EXPECT_TRUE(u.tepCuaMa(QStringLiteral("SPXDONG3")).isEmpty());
    QDirIterator it(u.goc + QStringLiteral("/videos"), {QStringLiteral("*SPXDONG3*")}, QDir::Files,
                    QDirIterator::Subdirectories);
    EXPECT_FALSE(it.hasNext()) << "no recording was started for the label shown while closing";
}
