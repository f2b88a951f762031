#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMediaPlayer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>
#include <set>

#include "KorvanePackApp.h"
#include "common/CumThu.h"
#include "common/KhungTrongCuaSo.h"
#include "common/VuaCuaSoNhoNhat.h"
#include "evidence/ManHinhTraCuu.h"
#include "evidence/TrinhPhatVideo.h"
#include "evidence/VeDongKetQua.h"
#include "evidence/VideoThu.h"
#include "gia/evidence/MoTepGhiLai.h"
#include "gia/store/DonVaoKho.h"
#include "shell/BangMau.h"
#include "shell/GiaoDien.h"
#include "shell/KhungBo.h"
#include "shell/KhungChinh.h"
#include "shell/NhanMau.h"
#include "store/DongHo.h"
#include "store/KhoDuLieu.h"
#include "store/TienIch.h"

namespace {

using cum_thu::choDen;

struct KhoThu {
    QTemporaryDir tmp;
    QString goc = tmp.filePath("Kho");
    std::unique_ptr<KhoDuLieu> kho;
    MoTepGhiLai moTep;
    KhoThu() {
        kho = std::make_unique<KhoDuLieu>(goc);
        kho->moKho();
        QDir().mkpath(goc + "/videos");
    }
    BanGhiVideo them(BanGhiVideo bg) {
        kho->datVideo(bg);
        return bg;
    }
    // A record whose file holds `noiDung`, fingerprinted as it stands.
    BanGhiVideo voiFile(const QString& id, const QByteArray& noiDung) {
        BanGhiVideo bg;
        bg.id = id;
        bg.code = id;
        bg.filePath = goc + "/videos/" + id + ".mp4";
        QFile f(bg.filePath);
        f.open(QIODevice::WriteOnly);
        f.write(noiDung);
        f.close();
        bg.bytes = noiDung.size();
        bg.sha256 = sha256CuaTep(bg.filePath)->sha256;
        bg.startedAt = "2024-05-01T02:00:00Z";
        return them(bg);
    }
    // A record of a real two-second recording, fingerprinted as it stands; no fingerprint when it could not be made.
    BanGhiVideo voiVideo(const QString& id, int giay) {
        BanGhiVideo bg;
        bg.id = id;
        bg.code = "SPXVN0668";
        bg.filePath = goc + "/videos/" + id + ".mp4";
        if (!video_thu::ghi(bg.filePath, giay)) return bg;
        const auto vt = sha256CuaTep(bg.filePath);
        bg.sha256 = vt->sha256;
        bg.bytes = vt->bytes;
        bg.startedAt = "2024-05-01T02:00:00Z";
        bg.durationSec = giay;
        return them(bg);
    }
    std::unique_ptr<ManHinhTraCuu> manHinh() {
        return std::make_unique<ManHinhTraCuu>(
            *kho, QStringLiteral("Shop Thử"), [] { return QStringLiteral("AB12-CD34-EF56"); }, moTep);
    }
};

QStringList cacId(const QList<BanGhiVideo>& ds) {
    QStringList r;
    for (const auto& bg : ds) r << bg.id;
    return r;
}

// The fingerprint is a read-only text that wraps anywhere, so it counts among the texts shown.
QStringList cacChu(QWidget* w) { return cua_so_nho_nhat::chuHien(w); }

QString ghepNFD(const QString& s) {
    return s.normalized(QString::NormalizationForm_D);
}

}  // namespace

// Which records a keyword finds, through the screen's own search, over records that use every code field.
TEST(TraCuu, BangTimKiem) {
    KhoThu k;
    BanGhiVideo a;
    a.id = "A";
    a.code = "ABC.123";
    a.trackingNumber = "SPXVN0668";
    a.orderNumber = "1024";
    a.customerPhone = "0901 234 567";
    a.customerName = "Nguyễn Thị Hoa";
    a.startedAt = "2024-05-01T02:00:00Z";
    BanGhiVideo b;
    b.id = "B";
    b.code = "862252454559";
    b.customerName = ghepNFD("Trần Văn Đức");
    b.kind = "return";
    b.startedAt = "2024-05-02T02:00:00Z";
    BanGhiVideo c;
    c.id = "C";
    c.code = "ABC999";
    c.customerName = "Hoa";
    c.deleted = true;
    c.startedAt = "2024-05-03T02:00:00Z";
    BanGhiVideo d;
    d.id = "D";
    d.code = "X1";
    d.deleted = false;
    d.startedAt = "2024-04-30T02:00:00Z";
    for (const auto& bg : {a, b, c, d}) k.them(bg);
    auto man = k.manHinh();

    struct Ca {
        QString tuKhoa;
        QStringList mong;
    };
    const std::vector<Ca> cacCa = {
        {"", {"B", "A", "D"}},       // newest first; the deleted record never shows
        {"abc-123", {"A"}},          // the code stored as ABC.123
        {"  #abc 123 ", {"A"}},      // "#" and spaces do not matter for codes
        {"spxvn", {"A"}},            // part of the tracking number
        {"#1024", {"A"}},            // order number without its "#"
        {"0901234567", {"A"}},       // phone stored with spaces
        {"hoa", {"A"}},              // name, any case; C is deleted
        {"abc999", {}},              // only the deleted record has it
        {"Nguyễn", {"A"}},           // composed keyword, composed name
        {ghepNFD("nguyễn"), {"A"}},  // decomposed keyword, composed name
        {"đức", {"B"}},              // composed keyword, decomposed name
        {"ĐỨC", {"B"}},              // Đ lower-cases to đ
        {" hoa", {"A"}},             // a leading space matches where a later word begins
        {" nguy", {}},               // ...but not at the very start of the name
        {"hoa ", {}},                // a trailing space needs a space after it in the name
        {"khong-co", {}},
    };
    for (const Ca& ca : cacCa) {
        man->datTuKhoa(ca.tuKhoa);
        man->tim();
        EXPECT_EQ(cacId(man->ketQua()), ca.mong) << ca.tuKhoa.toStdString();
        EXPECT_EQ(man->danhSach()->count(), ca.mong.size()) << ca.tuKhoa.toStdString();
    }
    // Typed into the field: Return searches with the text as typed, and so does the button.
    man->show();
    man->oTim()->clear();
    man->oTim()->setFocus();
    QTest::keyClicks(man->oTim(), " abc-123");
    QTest::keyClick(man->oTim(), Qt::Key_Return);
    EXPECT_EQ(man->tuKhoa(), " abc-123");
    EXPECT_EQ(cacId(man->ketQua()), QStringList{"A"});
    man->oTim()->clear();
    QTest::keyClicks(man->oTim(), "X1");
    for (QPushButton* n : man->findChildren<QPushButton*>())
        if (n->text() == "Tìm") n->click();
    EXPECT_EQ(cacId(man->ketQua()), QStringList{"D"});

    // An empty result shows its text in place of the list.
    man->datTuKhoa("khong-co");
    man->tim();
    EXPECT_TRUE(cacChu(man.get()).contains("Không có video nào khớp."));
    EXPECT_FALSE(man->danhSach()->isVisible());
}

// Badge, star, customer fallback and sizes of a list row; the detail pane's rows and the returns declaration.
TEST(TraCuu, DongVaChiTiet) {
    KhoThu k;
    BanGhiVideo hoan;
    hoan.id = "H";
    hoan.code = "SPX-HOAN";
    hoan.kind = "return";
    hoan.keepForever = true;
    hoan.durationSec = 125;
    hoan.bytes = 3 * 1048576 + 524288;
    hoan.sha256 = QString(64, 'a');
    hoan.startedAt = "2024-05-02T02:00:00Z";
    hoan.filePath = k.goc + "/videos/khong-co.mp4";
    KhaiBaoHoan kb;
    kb.reason = "khong-thich";
    kb.conditions = {"sai-serial", "con-nguyen-seal", "ma-la"};
    kb.decision = "chap-nhan";
    kb.note = "Hộp móp";
    hoan.returnInfo = kb;
    BanGhiVideo dg;
    dg.id = "P";
    dg.code = "SPX-PACK";
    dg.customerName = "Lê Na";
    dg.trackingNumber = "SPXVN1";
    dg.orderNumber = "1001";
    dg.serials = QStringList{"SN1", "SN2"};
    dg.startedAt = "2024-05-01T02:00:00Z";
    k.them(hoan);
    k.them(dg);
    auto man = k.manHinh();
    man->resize(1200, 800);
    man->show();
    ASSERT_EQ(cacId(man->ketQua()), (QStringList{"H", "P"}));

    // What each row paints, read from its item.
    const auto vai = [&](int hang, int vaiTro) { return man->danhSach()->item(hang)->data(vaiTro); };
    EXPECT_TRUE(vai(0, VeDongKetQua::vaiHoan).toBool());
    EXPECT_TRUE(vai(0, VeDongKetQua::vaiSao).toBool());
    EXPECT_EQ(vai(0, VeDongKetQua::vaiMa).toString(), "SPX-HOAN");
    EXPECT_EQ(vai(0, VeDongKetQua::vaiKhach).toString(), "chưa gắn đơn");
    EXPECT_EQ(vai(0, VeDongKetQua::vaiThoiLuong).toString(), "02:05");
    EXPECT_EQ(vai(0, VeDongKetQua::vaiKichThuoc).toString(), "3.5 MB");
    EXPECT_FALSE(vai(1, VeDongKetQua::vaiHoan).toBool());  // no kind at all counts as packing
    EXPECT_FALSE(vai(1, VeDongKetQua::vaiSao).toBool());
    EXPECT_EQ(vai(1, VeDongKetQua::vaiKhach).toString(), "Lê Na");
    EXPECT_EQ(vai(1, VeDongKetQua::vaiThoiLuong).toString(), "00:00");
    EXPECT_EQ(vai(1, VeDongKetQua::vaiKichThuoc).toString(), "0.0 MB");
    // The badge is painted in amber on its tint, the rest of a plain row in the text colours.
    const QImage anh = man->danhSach()->viewport()->grab().toImage();
    const QRect dau = man->danhSach()->visualItemRect(man->danhSach()->item(0));
    const QRect sau = man->danhSach()->visualItemRect(man->danhSach()->item(1));
    // Glyphs are antialiased, so amber is recognised by its hue rather than an exact value.
    const int sacHoPhach = BangMau::mauHoPhach.mau().hsvHue();
    const auto demHoPhach = [&](const QRect& o) {
        int n = 0;
        for (int y = o.top(); y <= o.bottom(); ++y)
            for (int x = o.left(); x < o.left() + 60; ++x) {
                const QColor c(anh.pixel(x, y));
                if (c.hsvSaturation() > 90 && std::abs(c.hsvHue() - sacHoPhach) < 12) ++n;
            }
        return n;
    };
    EXPECT_GT(demHoPhach(dau), 20);
    EXPECT_EQ(demHoPhach(sau), 0);

    EXPECT_FALSE(man->idDangChon());
    EXPECT_TRUE(cacChu(man.get()).contains("Chọn một dòng để xem video."));

    // A click on the row selects it.
    man->danhSach()->item(1)->setSelected(true);
    ASSERT_EQ(man->idDangChon(), QString("P"));
    QStringList chu = cacChu(man->chiTiet());
    for (const char* mong : {"Mã quét", "SPX-PACK", "SPXVN1", "#1001", "Lê Na", "00:00", "Serial đã gửi", "SN1, SN2"})
        EXPECT_TRUE(chu.contains(QString::fromUtf8(mong))) << mong;
    EXPECT_FALSE(chu.contains("KHAI BÁO KHI MỞ KIỆN HOÀN"));

    man->chonTheoId(QString("H"));
    chu = cacChu(man->chiTiet());
    EXPECT_FALSE(chu.contains("Serial đã gửi"));
    EXPECT_TRUE(chu.contains("File video không còn trên ổ cứng."));
    EXPECT_FALSE(man->trinhPhat());
    EXPECT_FALSE(man->nutMoVideo()->isEnabled());
    for (const char* mong : {"KHAI BÁO KHI MỞ KIỆN HOÀN", "Khách trả vì", "Serial nhận về", "Xử lý", "Ghi chú",
                             "Hộp móp", "Không thích, đổi ý", "Chấp nhận hoàn tiền / đổi hàng", "DẤU VÂN TAY SHA-256"})
        EXPECT_TRUE(chu.contains(QString::fromUtf8(mong))) << mong;
    EXPECT_EQ(chu.count(kyHieuTrong), 4);  // tracking, order, customer, received serial
    EXPECT_TRUE(chu.contains(QString(64, 'a')));
    // Conditions in stored order; the problem one red, the others grey; an unknown id shown as itself.
    auto* khoi = man->chiTiet()->findChild<QWidget*>("tinhTrang");
    ASSERT_TRUE(khoi);
    const auto dong = khoi->findChildren<NhanMau*>();
    ASSERT_EQ(dong.size(), 3);
    EXPECT_EQ(dong[0]->text(), "· " + tenMucChon(danhSachTinhTrang(), QString("sai-serial")));
    EXPECT_EQ(dong[0]->mauChu(), BangMau::mauDo.mau());
    EXPECT_EQ(dong[1]->mauChu(), BangMau::mauChuPhu.mau());
    EXPECT_EQ(dong[2]->text(), "· ma-la");
    EXPECT_EQ(dong[2]->mauChu(), BangMau::mauChuPhu.mau());

    // A new search keeps the selection even when it is no longer listed.
    man->datTuKhoa("SPX-PACK");
    man->tim();
    EXPECT_EQ(man->idDangChon(), QString("H"));
    EXPECT_TRUE(man->danhSach()->selectedItems().isEmpty());
    man->chonTheoId(std::nullopt);
    EXPECT_FALSE(man->dangChon());
}

// The four outcomes of the check, shown through the screen in their colours; nothing is written.
TEST(TraCuu, KiemTraNguyenVen) {
    KhoThu k;
    const QByteArray noiDung(300000, 'v');
    const BanGhiVideo khop = k.voiFile("khop", noiDung);
    BanGhiVideo lat = k.voiFile("lat", noiDung);
    {
        QFile f(lat.filePath);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(150000);
        f.write("w");
    }
    BanGhiVideo hoa = k.voiFile("hoa", noiDung);
    hoa.sha256 = hoa.sha256.toUpper();
    k.them(hoa);
    BanGhiVideo rong = k.voiFile("rong", noiDung);
    rong.sha256.clear();
    k.them(rong);
    BanGhiVideo mat = k.voiFile("mat", noiDung);
    QFile::remove(mat.filePath);
    // A folder at the record's path is no video file.
    BanGhiVideo thuMuc = k.voiFile("thumuc", noiDung);
    QFile::remove(thuMuc.filePath);
    QDir().mkpath(thuMuc.filePath);
    // A path under a regular file cannot exist at all.
    BanGhiVideo duoiTep = k.voiFile("duoitep", noiDung);
    duoiTep.filePath = khop.filePath + "/x.mp4";
    k.them(duoiTep);
    const QByteArray nhatKyTruoc = [&] {
        QFile f(k.goc + "/data/app.log.jsonl");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    auto man = k.manHinh();
    man->resize(1200, 800);
    man->show();
    struct Ca {
        QString id;
        bool ok;
        QString chu;
    };
    const QString nguyenVen = QStringLiteral("Nguyên vẹn — dấu vân tay khớp với lúc quay.");
    const QString khongKhop = QStringLiteral("KHÔNG khớp: file đã bị thay đổi sau khi quay.");
    const QString khongConFile = QStringLiteral("File video không còn trên ổ cứng.");
    const std::vector<Ca> cacCa = {
        {"khop", true, nguyenVen},        {"lat", false, khongKhop},
        {"hoa", false, khongKhop},        {"rong", false, khongKhop},
        {"mat", false, khongConFile},     {"thumuc", false, khongConFile},
        {"duoitep", false, khongConFile},
    };
    for (const Ca& ca : cacCa) {
        man->chonTheoId(ca.id);
        ASSERT_EQ(man->idDangChon(), ca.id);
        man->kiemTraNguyenVen();
        ASSERT_TRUE(man->ketQuaKiemTra()) << ca.id.toStdString();
        EXPECT_EQ(man->ketQuaKiemTra()->ok, ca.ok) << ca.id.toStdString();
        EXPECT_EQ(man->ketQuaKiemTra()->chu, ca.chu) << ca.id.toStdString();
        auto* nhan = man->chiTiet()->findChild<NhanMau*>("ketQuaKiemTra");
        ASSERT_TRUE(nhan);
        EXPECT_TRUE(nhan->isVisible());
        EXPECT_EQ(nhan->text(), ca.chu);
        EXPECT_EQ(nhan->mauChu(), (ca.ok ? BangMau::mauXanhLa : BangMau::mauDo).mau()) << ca.id.toStdString();
    }
    // A search clears the result.
    man->chonTheoId(QString("khop"));
    man->kiemTraNguyenVen();
    EXPECT_TRUE(man->ketQuaKiemTra());
    man->tim();
    EXPECT_FALSE(man->ketQuaKiemTra());
    EXPECT_FALSE(man->chiTiet()->findChild<NhanMau*>("ketQuaKiemTra")->isVisible());

    EXPECT_EQ(k.kho->videoTheoId().value("lat").sha256, lat.sha256);
    QFile f(k.goc + "/data/app.log.jsonl");
    EXPECT_EQ(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(), nhatKyTruoc);
}

// A record start-up made for a file it found says so in the detail, and its check speaks of when it was found.
TEST(TraCuu, BanGhiTimThayLucKhoiDong) {
    KhoThu k;
    BanGhiVideo bg = k.voiFile("timthay", QByteArray(1000, 't'));
    bg.foundAt = "2024-05-03T01:30:00Z";
    bg.foundFrom = "rec_start";
    k.them(bg);
    const BanGhiVideo quay = k.voiFile("quay", QByteArray(1000, 'q'));
    auto man = k.manHinh();
    man->resize(1200, 800);
    man->show();
    man->tim();

    man->chonTheoId(QString("timthay"));
    auto* nguon = man->chiTiet()->findChild<QWidget*>("nguonBanGhi");
    ASSERT_NE(nguon, nullptr);
    EXPECT_EQ(nguon->findChild<NhanMau*>("giaTri")->text(),
              "Lập lúc khởi động 03/05/2024 08:30 cho file video tìm thấy chưa có bản ghi (mã và giờ quay lấy theo "
              "dòng bắt đầu quay trong nhật ký).");
    EXPECT_EQ(man->chiTiet()->findChild<NhanMau*>("dauVanTay")->text(), "DẤU VÂN TAY SHA-256 · LẤY LÚC TÌM THẤY FILE");
    man->kiemTraNguyenVen();
    ASSERT_TRUE(man->ketQuaKiemTra());
    EXPECT_TRUE(man->ketQuaKiemTra()->ok);
    EXPECT_EQ(man->ketQuaKiemTra()->chu,
              "Nguyên vẹn — dấu vân tay khớp với lúc tìm thấy file (03/05/2024 08:30), "
              "không phải lúc quay.");
    QFile f(bg.filePath);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("x");
    f.close();
    man->kiemTraNguyenVen();
    EXPECT_EQ(man->ketQuaKiemTra()->chu, "KHÔNG khớp: file đã bị thay đổi sau khi tìm thấy (03/05/2024 08:30).");

    man->chonTheoId(quay.id);
    EXPECT_EQ(man->chiTiet()->findChild<QWidget*>("nguonBanGhi"), nullptr);
    EXPECT_EQ(man->chiTiet()->findChild<NhanMau*>("dauVanTay")->text(), "DẤU VÂN TAY SHA-256");
}

// Export from the screen: the button is disabled while it runs, the message counts the frames and the copy,
// and the dossier folder is handed to the file manager; a missing file gives the red error and reveals nothing.
TEST(TraCuu, XuatHoSoTuManHinh) {
    KhoThu k;
    BanGhiVideo bg;
    bg.id = "V1";
    bg.code = "SPXVN0668";
    bg.filePath = k.goc + "/videos/V1.mp4";
    ASSERT_TRUE(video_thu::ghi(bg.filePath, 3));
    const auto vt = sha256CuaTep(bg.filePath);
    bg.sha256 = vt->sha256;
    bg.bytes = vt->bytes;
    bg.startedAt = "2024-05-01T02:00:00Z";
    bg.endedAt = "2024-05-01T02:00:03Z";
    bg.durationSec = 3;
    bg.orderId = "O1";
    k.them(bg);
    DonHang don;
    don.id = "O1";
    don.customerName = "Lê Na";
    donVaoKho(*k.kho, don);
    BanGhiVideo mat = bg;
    mat.id = "V2";
    mat.filePath = k.goc + "/videos/khong-co.mp4";
    k.them(mat);

    auto man = k.manHinh();
    man->resize(1200, 800);
    man->show();
    man->chonTheoId(QString("V1"));
    QSignalSpy xong(man.get(), &ManHinhTraCuu::daXuatXong);
    man->nutXuat()->click();
    EXPECT_TRUE(man->dangXuat());
    EXPECT_FALSE(man->nutXuat()->isEnabled());
    EXPECT_FALSE(man->ketQuaXuat());
    // A second press while it runs starts nothing.
    man->xuatHoSo();
    ASSERT_TRUE(choDen([&] { return xong.count() >= 1; }, 30000));
    cum_thu::chay(200);
    EXPECT_EQ(xong.count(), 1);
    EXPECT_FALSE(man->dangXuat());
    EXPECT_TRUE(man->nutXuat()->isEnabled());
    ASSERT_TRUE(man->ketQuaXuat());
    ASSERT_EQ(k.moTep.daHien.size(), 1);
    const QString hoSo = k.moTep.daHien.first();
    // The line says where the dossier is, to be found by hand when no file manager shows it.
    EXPECT_EQ(*man->ketQuaXuat(), "Đã xuất 6 khung hình kèm bản sao video vào thư mục HoSo. Hồ sơ nằm ở: " + hoSo);
    auto* nhan = man->chiTiet()->findChild<NhanMau*>("ketQuaXuat");
    EXPECT_EQ(nhan->mauChu(), BangMau::mauXanhLa.mau());
    EXPECT_TRUE(nhan->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_TRUE(hoSo.startsWith(k.goc + "/HoSo/"));
    EXPECT_EQ(sha256CuaTep(hoSo + "/video.mp4")->sha256, bg.sha256);
    QFile trang(hoSo + "/ho-so.html");
    ASSERT_TRUE(trang.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(trang.readAll());
    EXPECT_TRUE(html.contains("Shop Thử"));
    EXPECT_TRUE(html.contains("Lê Na"));  // the order looked up by the record's orderId
    EXPECT_TRUE(html.contains("AB12-CD34-EF56"));

    man->chonTheoId(QString("V2"));
    man->xuatHoSo();
    ASSERT_TRUE(choDen([&] { return xong.count() >= 2; }, 30000));
    ASSERT_TRUE(man->ketQuaXuat());
    EXPECT_FALSE(man->ketQuaXuat()->startsWith("Đã xuất"));
    EXPECT_FALSE(man->ketQuaXuat()->isEmpty());
    EXPECT_EQ(man->chiTiet()->findChild<NhanMau*>("ketQuaXuat")->mauChu(), BangMau::mauDo.mau());
    EXPECT_EQ(k.moTep.daHien.size(), 1);
}

// A verdict and an export message speak of the record they were made for: the green verdict of one file never
// stands under another record, least of all one whose file is gone, and an export that ends after another row
// was chosen shows its message only when its own record is chosen again.
TEST(TraCuu, KetLuanVaThongBaoXuatChiThuocDongCuaNo) {
    KhoThu k;
    const BanGhiVideo bg = k.voiVideo("V1", 2);
    ASSERT_FALSE(bg.sha256.isEmpty());
    BanGhiVideo mat = bg;
    mat.id = "V2";
    mat.filePath = k.goc + "/videos/khong-co.mp4";
    k.them(mat);
    BanGhiVideo thay = k.voiFile("V3", "noi dung khac");
    thay.sha256 = bg.sha256;  // a file replaced after the recording
    k.them(thay);

    auto man = k.manHinh();
    man->resize(1200, 800);
    man->show();
    const auto hien = [&](const char* ten) -> std::optional<QString> {
        auto* n = man->chiTiet()->findChild<NhanMau*>(ten);
        if (!n || !n->isVisibleTo(man->chiTiet())) return std::nullopt;
        return n->text();
    };
    const QString nguyenVen = QStringLiteral("Nguyên vẹn — dấu vân tay khớp với lúc quay.");
    for (const char* khac : {"V2", "V3"}) {
        man->chonTheoId(QString("V1"));
        man->kiemTraNguyenVen();
        ASSERT_EQ(hien("ketQuaKiemTra"), nguyenVen);
        man->chonTheoId(QString::fromLatin1(khac));
        EXPECT_FALSE(man->ketQuaKiemTra()) << khac;
        EXPECT_EQ(hien("ketQuaKiemTra"), std::nullopt) << khac;
        // Back on the checked record the verdict is not brought back: a new check says what holds now.
        man->chonTheoId(QString("V1"));
        EXPECT_EQ(hien("ketQuaKiemTra"), std::nullopt) << khac;
    }
    man->chonTheoId(QString("V2"));
    EXPECT_EQ(hien("khongConFile"), QStringLiteral("File video không còn trên ổ cứng."));

    // An export message goes with its record.
    QSignalSpy xong(man.get(), &ManHinhTraCuu::daXuatXong);
    man->chonTheoId(QString("V1"));
    man->xuatHoSo();
    ASSERT_TRUE(choDen([&] { return xong.count() >= 1; }, 30000));
    ASSERT_TRUE(hien("ketQuaXuat").has_value());
    EXPECT_TRUE(hien("ketQuaXuat")->startsWith("Đã xuất"));
    man->chonTheoId(QString("V2"));
    EXPECT_FALSE(man->ketQuaXuat());
    EXPECT_EQ(hien("ketQuaXuat"), std::nullopt);

    // An export that ends while another record is shown: nothing under that one, the message under its own.
    man->chonTheoId(QString("V1"));
    man->xuatHoSo();
    man->chonTheoId(QString("V3"));
    ASSERT_TRUE(choDen([&] { return xong.count() >= 2; }, 30000));
    EXPECT_EQ(hien("ketQuaXuat"), std::nullopt);
    man->chonTheoId(QString("V1"));
    ASSERT_TRUE(hien("ketQuaXuat").has_value());
    EXPECT_TRUE(hien("ketQuaXuat")->startsWith("Đã xuất"));
}

// At the smallest window, in both appearances, the detail pane never scrolls sideways: every label has its
// value beside it or wrapped below, every button is whole and inside the pane, the fingerprint shows all 64
// characters, and a long message is whole from its first letter.
TEST(TraCuu, CuaSoNhoNhatHienDuMoiGiaTri) {
    KhoThu k;
    BanGhiVideo bg = k.voiFile("V1", "noi dung");
    bg.code = "SPXVN066881234567890123";
    bg.trackingNumber = "GHNVN-0668-8123-4567-8901-2345";
    bg.orderNumber = "100234567";
    bg.customerName = "Nguyễn Thị Phương Thảo (chi nhánh Quận Bình Thạnh, giao giờ hành chính)";
    bg.serials = QStringList{"SN-0001-AAAA-BBBB", "SN-0002-CCCC-DDDD", "SN-0003-EEEE-FFFF"};
    k.them(bg);
    for (const char* gd : {"sang", "toi"}) {
        SCOPED_TRACE(gd);
        GiaoDien::ban().apDungGiaoDien(QString::fromLatin1(gd));
        QWidget cuaSo;
        auto* cot = new QVBoxLayout(&cuaSo);
        cot->setContentsMargins(0, 0, 0, 0);
        auto* man = new ManHinhTraCuu(*k.kho, QStringLiteral("Shop"), [] { return QString(); }, k.moTep);
        cuaSo.setFixedSize(cua_so_nho_nhat::rongNoiDung, cua_so_nho_nhat::cao);
        cot->addWidget(man);
        cuaSo.show();
        man->chonTheoId(QString("V1"));
        man->kiemTraNguyenVen();
        cum_thu::chay(50);
        QWidget* ct = man->chiTiet();
        ASSERT_NE(ct, nullptr);
        auto* cuon = qobject_cast<QScrollArea*>(ct->parentWidget()->parentWidget());
        ASSERT_NE(cuon, nullptr);
        EXPECT_FALSE(cuon->horizontalScrollBar()->isVisible());
        EXPECT_LE(ct->width(), cuon->viewport()->width());
        // Every label and button of the whole screen inside what holds it, whole, and wrapped tall enough.
        const QStringList loi = cua_so_nho_nhat::khongVua(man);
        EXPECT_TRUE(loi.isEmpty()) << loi.join("\n").toStdString();
        auto* sha = ct->findChild<QTextEdit*>("sha256");
        ASSERT_NE(sha, nullptr);
        EXPECT_EQ(sha->toPlainText(), bg.sha256);
        EXPECT_GE(sha->height(), sha->heightForWidth(sha->width()));
        const QStringList chu = cacChu(ct);
        for (const QString& mong : {bg.code, *bg.trackingNumber, "#" + *bg.orderNumber, *bg.customerName,
                                    bg.serials->join(", "), QStringLiteral("Nguyên vẹn — dấu vân tay khớp với lúc quay.")})
            EXPECT_TRUE(chu.contains(mong)) << mong.toStdString();
        // Left beside the test run to be looked at.
        cua_so_nho_nhat::luuAnh(cuaSo, QStringLiteral("traCuu-1100x700-%1").arg(gd));
    }
    GiaoDien::ban().apDungGiaoDien("toi");
}

// "Mở video" and "Mở thư mục" hand the record's path to the desktop; the latter even for a missing file.
TEST(TraCuu, MoVideoVaThuMuc) {
    KhoThu k;
    const BanGhiVideo co = k.voiFile("co", "abc");
    BanGhiVideo mat = k.voiFile("mat", "abc");
    QFile::remove(mat.filePath);
    auto man = k.manHinh();
    man->show();
    man->chonTheoId(QString("co"));
    ASSERT_TRUE(man->nutMoVideo()->isEnabled());
    man->nutMoVideo()->click();
    EXPECT_EQ(k.moTep.daMo, QStringList{co.filePath});
    man->chonTheoId(QString("mat"));
    EXPECT_FALSE(man->nutMoVideo()->isEnabled());
    man->moThuMuc();
    EXPECT_EQ(k.moTep.daHien, QStringList{mat.filePath});
}

// Opening "Tra cứu" from the sidebar puts the keyboard in the search field, so what a scanner or the keyboard
// types next is the search, every time the screen is opened, whatever held the keyboard before.
TEST(TraCuu, MoManHinhThiOTimCoBanPhim) {
    cum_thu::Cum cum;
    BanGhiVideo v;
    v.id = "V1";
    v.code = "SPXVN06688123";
    v.startedAt = "2024-05-01T02:00:00Z";
    cum.kho->datVideo(v);
    cum.taoDieuPhoi();
    cum.trangThai.datKho(cum.kho);
    QWidget cuaSo;
    auto* khung = khungTrongCuaSo(cuaSo, *cum.caiDat, cum.trangThai);
    KorvanePackApp::dangKyManHinh(*khung, DongHo::heThong());
    cum.trangThai.datDieuPhoi(cum.cumDieuPhoi);
    cuaSo.resize(1280, 720);
    cuaSo.show();
    cuaSo.activateWindow();
    choDen([&] { return cuaSo.isActiveWindow(); }, 3000);
    const auto bam = [&](KhungChinh::ManHinh m) {
        QListWidget* ds = khung->danhSach();
        const QPoint o = ds->visualItemRect(ds->item(int(KhungChinh::tatCa().indexOf(m)))).center();
        QTest::mouseClick(ds->viewport(), Qt::LeftButton, {}, o);
        cum_thu::chay(100);
    };
    for (const char* go : {"SPXVN066", "0912"}) {
        bam(KhungChinh::ManHinh::doiSoat);
        bam(KhungChinh::ManHinh::traCuu);
        ASSERT_EQ(khung->manHinh(), KhungChinh::ManHinh::traCuu);
        ManHinhTraCuu* man = nullptr;
        for (auto* m : khung->findChildren<ManHinhTraCuu*>())
            if (m->isVisible()) man = m;
        ASSERT_NE(man, nullptr);
        QWidget* coBanPhim = QApplication::focusWidget();
        ASSERT_EQ(coBanPhim, man->oTim()) << go;
        QTest::keyClicks(coBanPhim, QString::fromLatin1(go));
        QTest::keyClick(coBanPhim, Qt::Key_Return);
        EXPECT_EQ(man->tuKhoa(), QString::fromLatin1(go));
        EXPECT_EQ(man->ketQua().size(), QString::fromLatin1(go).startsWith("SPX") ? 1 : 0) << go;
        man->oTim()->clear();
    }
}

// A desktop with no program for .mp4 answers that it could not open the file: the screen says so, in red,
// with where the file is, until the next try or another record. An answer that comes after another record was
// chosen is not shown against that one, and an opened file leaves no message.
TEST(TraCuu, MoVideoKhongDuocThiNoiVaChiChoFile) {
    KhoThu k;
    const BanGhiVideo a = k.voiFile("a", "abc");
    k.voiFile("b", "def");
    auto man = k.manHinh();
    man->show();
    man->chonTheoId(QString("a"));
    const auto loi = [&]() -> std::optional<QString> {
        auto* n = man->chiTiet()->findChild<NhanMau*>("loiMoVideo");
        if (!n || !n->isVisibleTo(man->chiTiet())) return std::nullopt;
        return n->text();
    };
    man->nutMoVideo()->click();
    ASSERT_EQ(k.moTep.choTraLoi.size(), 1);
    EXPECT_EQ(loi(), std::nullopt);
    k.moTep.choTraLoi.takeFirst()(false);
    const QString mongDoi =
        "Máy chưa có chương trình mở file .mp4. File nằm ở: " + QDir::toNativeSeparators(a.filePath);
    EXPECT_EQ(man->loiMoVideo(), mongDoi);
    EXPECT_EQ(loi(), mongDoi);
    EXPECT_EQ(man->chiTiet()->findChild<NhanMau*>("loiMoVideo")->mauChu(), BangMau::mauDo.mau());

    // Trying again clears it while the desktop answers; a success leaves nothing.
    man->nutMoVideo()->click();
    EXPECT_EQ(loi(), std::nullopt);
    k.moTep.choTraLoi.takeFirst()(true);
    EXPECT_EQ(loi(), std::nullopt);

    man->nutMoVideo()->click();
    man->chonTheoId(QString("b"));
    k.moTep.choTraLoi.takeFirst()(false);
    EXPECT_EQ(man->loiMoVideo(), std::nullopt);
    EXPECT_EQ(loi(), std::nullopt);

    // An answer for a screen that is gone reaches nothing.
    man->nutMoVideo()->click();
    man.reset();
    k.moTep.choTraLoi.takeFirst()(false);
}

// A desktop with no file manager: "Mở thư mục" and the dossier folder shown after an export say they could not
// open, in red, with the folder, selectable to copy; a folder that opened says nothing.
TEST(TraCuu, MoThuMucKhongDuocThiNoiCoDuongDan) {
    KhoThu k;
    const BanGhiVideo bg = k.voiVideo("V1", 2);
    ASSERT_FALSE(bg.sha256.isEmpty());
    auto man = k.manHinh();
    man->resize(1200, 800);
    man->show();
    man->chonTheoId(QString("V1"));
    const auto loi = [&]() -> NhanMau* {
        auto* n = man->chiTiet()->findChild<NhanMau*>("loiMoVideo");
        return n && n->isVisibleTo(man->chiTiet()) ? n : nullptr;
    };
    auto* nutThuMuc = [&]() -> QPushButton* {
        for (auto* b : man->chiTiet()->findChildren<QPushButton*>())
            if (b->text() == "Mở thư mục") return b;
        return nullptr;
    }();
    ASSERT_NE(nutThuMuc, nullptr);

    nutThuMuc->click();
    ASSERT_EQ(k.moTep.choTraLoiHien.size(), 1);
    k.moTep.choTraLoiHien.takeFirst()(true);
    EXPECT_EQ(loi(), nullptr);
    nutThuMuc->click();
    k.moTep.choTraLoiHien.takeFirst()(false);
    ASSERT_NE(loi(), nullptr);
    EXPECT_EQ(loi()->text(), "Máy chưa có trình quản lý tệp để mở thư mục. Thư mục nằm ở: " + k.goc + "/videos");
    EXPECT_EQ(loi()->mauChu(), BangMau::mauDo.mau());
    EXPECT_TRUE(loi()->textInteractionFlags() & Qt::TextSelectableByMouse);

    QSignalSpy xong(man.get(), &ManHinhTraCuu::daXuatXong);
    man->xuatHoSo();
    ASSERT_TRUE(choDen([&] { return xong.count() >= 1; }, 30000));
    ASSERT_EQ(k.moTep.choTraLoiHien.size(), 1);
    const QString hoSo = k.moTep.daHien.last();
    k.moTep.choTraLoiHien.takeFirst()(false);
    ASSERT_NE(loi(), nullptr);
    EXPECT_EQ(loi()->text(), "Máy chưa có trình quản lý tệp để mở thư mục. Thư mục nằm ở: " + hoSo);
    EXPECT_TRUE(man->ketQuaXuat()->endsWith("Hồ sơ nằm ở: " + hoSo));
}

// One of our own recordings loads paused at its start with its real length; the same path keeps the player's
// position, another path pauses and starts the new file at its beginning.
TEST(TrinhPhat, NapDungYenVaGiuViTri) {
    QTemporaryDir tmp;
    const QString a = tmp.filePath("a.mp4");
    const QString b = tmp.filePath("b.mp4");
    ASSERT_TRUE(video_thu::ghi(a, 4));
    ASSERT_TRUE(video_thu::ghi(b, 2));
    TrinhPhatVideo tp(a);
    tp.resize(480, 260);
    tp.show();
    QMediaPlayer* p = tp.trinhPhat();
    ASSERT_TRUE(choDen([&] { return p->mediaStatus() == QMediaPlayer::LoadedMedia && p->duration() > 0; }, 15000))
        << int(p->mediaStatus()) << " " << p->errorString().toStdString();
    EXPECT_NEAR(p->duration(), 4000, 150);
    // The play button must read on the black bar under the picture.
    const QImage nut = tp.nutPhat()->grab().toImage();
    int sang = 0;
    for (int y = 0; y < nut.height(); ++y)
        for (int x = 0; x < nut.width(); ++x) sang += QColor(nut.pixel(x, y)).lightness() > 200;
    EXPECT_GT(sang, 20);
    cum_thu::chay(300);
    EXPECT_NE(p->playbackState(), QMediaPlayer::PlayingState);
    EXPECT_EQ(p->position(), 0);

    p->setPosition(1500);
    ASSERT_TRUE(choDen([&] { return std::abs(p->position() - 1500) < 200; }, 5000)) << p->position();
    tp.datDuongDan(a);
    cum_thu::chay(200);
    EXPECT_EQ(tp.trinhPhat(), p);
    EXPECT_NEAR(p->position(), 1500, 200);

    // Pictures reach the view once it plays.
    int soKhung = 0;
    QObject::connect(tp.hinh()->videoSink(), &QVideoSink::videoFrameChanged, &tp, [&](const QVideoFrame& k) {
        if (k.isValid() && k.width() == 640) ++soKhung;
    });
    p->play();
    ASSERT_TRUE(choDen([&] { return p->playbackState() == QMediaPlayer::PlayingState; }, 5000));
    ASSERT_TRUE(choDen([&] { return soKhung >= 3; }, 5000)) << soKhung;
    tp.datDuongDan(b);
    EXPECT_NE(p->playbackState(), QMediaPlayer::PlayingState);
    ASSERT_TRUE(choDen([&] { return p->mediaStatus() == QMediaPlayer::LoadedMedia && p->duration() > 0; }, 15000));
    EXPECT_NEAR(p->duration(), 2000, 150);
    cum_thu::chay(300);
    EXPECT_NE(p->playbackState(), QMediaPlayer::PlayingState);
    EXPECT_LT(p->position(), 100);
    EXPECT_EQ(tp.duongDan(), b);
}

// Through the screen: a record with a file gets a player for its path, and another record a new player.
TEST(TrinhPhat, MoiBanGhiMotTrinhPhat) {
    KhoThu k;
    BanGhiVideo a = k.voiFile("a", "x");
    ASSERT_TRUE(video_thu::ghi(a.filePath, 2));
    BanGhiVideo b = k.voiFile("b", "y");
    ASSERT_TRUE(video_thu::ghi(b.filePath, 2));
    auto man = k.manHinh();
    man->resize(1200, 800);
    man->show();
    man->chonTheoId(QString("a"));
    QPointer<TrinhPhatVideo> dau = man->trinhPhat();
    ASSERT_TRUE(dau);
    EXPECT_EQ(dau->duongDan(), a.filePath);
    EXPECT_EQ(dau->height(), 260);
    // Rounded corners: the page shows through at the very corner, the picture's black a little inside it.
    const QImage anh = man->grab().toImage();
    const QPoint goc = dau->mapTo(man.get(), QPoint(0, 0));
    EXPECT_EQ(QColor(anh.pixel(goc)).rgb(), BangMau::mauNen.mau().rgb());
    EXPECT_EQ(QColor(anh.pixel(goc - QPoint(3, 0))).rgb(), BangMau::mauNen.mau().rgb());
    EXPECT_EQ(QColor(anh.pixel(goc + QPoint(12, 12))).rgb(), QColor(Qt::black).rgb());
    man->chonTheoId(QString("b"));
    ASSERT_TRUE(man->trinhPhat());
    EXPECT_NE(man->trinhPhat(), dau.data());
    EXPECT_EQ(man->trinhPhat()->duongDan(), b.filePath);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dau.isNull());
}
