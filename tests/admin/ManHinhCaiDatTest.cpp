/*
 * Drives the settings screen through the CanhCaiDat harness. The harness builds the screen over a
 * settings object, a store, sync and backup services, a fake keyring and an autostart entry. Each
 * test finds widgets by object name, acts on them as a user would, and checks the stored result
 * through docLai, which reads the settings back. It also checks the keyring's map, files on disk
 * and the sync and backup services' status. Keyring reads and writes, sync runs and backup runs
 * finish later, so the tests wait on choDen, which keeps Qt events flowing, before they check
 * anything.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLayout>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTest>
#include <QThread>
#include <atomic>
#include <nlohmann/json.hpp>

#include "admin/CanhCaiDat.h"
#include "admin/MucCamera.h"
#include "admin/MucKhoaCaiDat.h"
#include "admin/MucKhoiDong.h"
#include "admin/MucNguonDon.h"
#include "admin/MucSaoLuu.h"
#include "admin/NhanRutGon.h"
#include "admin/TheMuc.h"
#include "shell/BangMau.h"
#include "shell/KhungChinh.h"
#include "shell/NhanMau.h"
#include "core/TiengBao.h"
#include "sources/MayChuGia.h"

namespace {
using cum_thu::choDen;

// Finds the item by its data rather than its visible text, so a label change cannot break the
// pick. Qt's setCurrentIndex does not emit activated, so the helper emits it by hand to stand for
// a user's choice.
void chonHang(QComboBox* hop, const QString& id) {
    const int i = hop->findData(id);
    // A failed ASSERT here only leaves this helper, but the test is already marked failed. The id
    // is printed so the report shows which item was missing.
    ASSERT_GE(i, 0) << id.toStdString();
    hop->setCurrentIndex(i);
    emit hop->activated(i);
}

// Compares rgb() only, which ignores alpha, so a colour counts as the same if its hue matches
// whatever its opacity.
bool cungMau(const NhanMau* n, const MauDong& m) {
    return n->mauChu().rgb() == m.mau().rgb();
}

// Eleven cards must appear with these titles in this order, and the window title label must read
// "Cài đặt".
TEST(ManHinhCaiDat, TieuDeVaMuoiMotTheTheoThuTu) {
    CanhCaiDat c;
    auto& man = c.taoManHinh();
    QStringList cacThe;
    for (auto* the : man.widget()->findChildren<TheMuc*>()) cacThe << the->tieuDe();
    EXPECT_EQ(cacThe, (QStringList{"Giao diện", "Nguồn đơn hàng", "Đồng bộ đơn hàng", "Camera và chất lượng",
                                   "Ghi serial sản phẩm", "Tiếng báo", "Lưu trữ", "Sao lưu", "Khoá màn hình Cài đặt",
                                   "Khởi động", "Phần mềm"}));
    EXPECT_EQ(c.nhan("tieuDeCaiDat")->text(), "Cài đặt");
    // Children are listed in creation order; the layout must agree, or the cards would show in another order.
    const auto* cot = man.widget()->findChildren<TheMuc*>().first()->parentWidget()->layout();
    // The start value of -1 lets the first card sit at index 0. Each later card needs a strictly
    // larger layout index. A card missing from that layout gets indexOf -1 and fails here.
    int truoc = -1;
    for (auto* the : man.widget()->findChildren<TheMuc*>()) {
        const int viTri = cot->indexOf(the);
        EXPECT_GT(viTri, truoc) << the->tieuDe().toStdString();
        truoc = viTri;
    }
}

// Every control writes its own setting at once. A second read of the settings, through docLai,
// sees each value.
TEST(ManHinhCaiDat, MoiDieuKhienGhiCaiDatVaLanMoSauDocLai) {
    CanhCaiDat c;
    // The source is set before the screen is built, so the picker starts on another entry and the
    // later pick is a real change.
    c.caiDat->setNguonDon("haravan");
    c.taoManHinh();
    c.nut("nutNen:sang")->click();
    chonHang(c.tim<QComboBox>("chonNguon"), "pancake");
    chonHang(c.tim<QComboBox>("chonDoPhanGiai"), "1920x1080");
    c.tim<QSpinBox>("oBitrate")->setValue(2500);
    c.tim<QCheckBox>("hopGhiSerial")->setChecked(false);
    c.tim<QCheckBox>("hopBatTieng")->setChecked(false);
    auto* tenShop = c.tim<QLineEdit>("oTenShop");
    tenShop->setText("Shop Mới");
    // setText does not emit textEdited, which Qt sends only for user edits, so the signal is
    // emitted by hand to reach the screen's write path.
    emit tenShop->textEdited(tenShop->text());
    c.tim<QSpinBox>("oSoNgayGiu")->setValue(90);
    // The data folder chooser accepts a path that does not exist yet: "kho moi" is never created,
    // yet it is stored.
    c.thuMucSeChon = c.thuMucKhac.filePath("kho moi");
    c.nut("nutChonThuMucGoc")->click();
    c.thuMucSeChon = c.thuMucKhac.filePath("sao luu");
    // The backup folder is created first because choosing it writes a marker file into it; a
    // folder that cannot take the marker is refused, as a later test shows.
    QDir().mkpath(*c.thuMucSeChon);
    c.nut("nutChonThuMucSaoLuu")->click();
    // Each chooser opens at the folder its own field holds, none yet for the backup.
    EXPECT_EQ(c.batDauChon, (QStringList{c.thuMuc.filePath("goc"), QString()}));

    const auto moi = c.docLai();
    EXPECT_EQ(moi->giaoDien(), "sang");
    EXPECT_EQ(moi->nguonDon(), "pancake");  // the label "Pancake POS" never reaches the setting
    EXPECT_EQ(moi->doPhanGiai(), "1920x1080");
    EXPECT_EQ(moi->bitrateKbps(), 2500);
    EXPECT_FALSE(moi->ghiSerial());
    EXPECT_FALSE(moi->batTieng());
    EXPECT_EQ(moi->tenShop(), "Shop Mới");
    EXPECT_EQ(moi->soNgayGiu(), 90);
    EXPECT_EQ(moi->thuMucGoc(), c.thuMucKhac.filePath("kho moi"));
    EXPECT_EQ(moi->thuMucSaoLuu(), c.thuMucKhac.filePath("sao luu"));
    // A new data folder is shown at once, while the store stays on the folder it was opened on.
    EXPECT_EQ(c.tim<NhanRutGon>("chuThuMucGoc")->chuDayDu(), c.thuMucKhac.filePath("kho moi"));
    EXPECT_EQ(c.kho->thuMucGoc(), c.thuMuc.filePath("goc"));
    EXPECT_EQ(c.tim<QLabel>("giaTriKhoDuLieu")->text(), c.thuMuc.filePath("goc"));

    // The running player is silenced at once, not at the next start.
    EXPECT_FALSE(c.tieng->bat());
    c.tim<QCheckBox>("hopBatTieng")->setChecked(true);
    EXPECT_TRUE(c.tieng->bat());

    // Cancelling the chooser changes nothing; "Mở" hands the stored folder to the file viewer.
    c.thuMucSeChon.reset();
    c.nut("nutChonThuMucGoc")->click();
    EXPECT_EQ(c.docLai()->thuMucGoc(), c.thuMucKhac.filePath("kho moi"));
    c.nut("nutMoThuMucGoc")->click();
    c.nut("nutMoThuMucDuLieu")->click();
    // The two "open" buttons hand over different folders. One gives the stored data folder setting
    // ("kho moi"), the other the folder the store actually runs on ("goc").
    EXPECT_EQ(c.daMo, (QStringList{c.thuMucKhac.filePath("kho moi"), c.thuMuc.filePath("goc")}));
}

// Both number boxes store each step at once and clamp at their limits.
TEST(ManHinhCaiDat, BuocVaGioiHanCuaHaiOSo) {
    CanhCaiDat c;
    c.taoManHinh();
    struct Ca {
        const char* ten;
        int min, max, buoc;
        const char* chu;
        std::function<int()> doc;
    };
    // Bitrate runs from 400 to 6000 in steps of 100, starting at 1500. Days kept run from 7 to
    // 3650 in steps of 1, starting at 60. The quoted text pins the prefix and suffix each box
    // draws around its number.
    const std::vector<Ca> ca{
        {"oBitrate", 400, 6000, 100, "Chất lượng: 1500 kbps", [&] { return c.docLai()->bitrateKbps(); }},
        {"oSoNgayGiu", 7, 3650, 1, "Giữ video 60 ngày", [&] { return c.docLai()->soNgayGiu(); }},
    };
    for (const Ca& x : ca) {
        auto* o = c.tim<QSpinBox>(x.ten);
        EXPECT_EQ(o->text(), QString::fromUtf8(x.chu)) << x.ten;
        EXPECT_EQ(o->singleStep(), x.buoc) << x.ten;
        const int dau = o->value();
        o->stepUp();
        // A single step is stored at once. For bitrate that is 1500 → 1600; for days kept, 60 →
        // 61.
        EXPECT_EQ(x.doc(), dau + x.buoc) << x.ten;
        o->setValue(x.max);
        o->stepUp();
        // Stepping up from the maximum stays there, for example 6000 stays 6000.
        EXPECT_EQ(x.doc(), x.max) << x.ten;
        o->setValue(x.min);
        o->stepDown();
        EXPECT_EQ(x.doc(), x.min) << x.ten;
        // A value below the minimum is clamped, not refused: 400 − 1000 = −600 is stored as 400,
        // and 7 − 1000 as 7.
        o->setValue(x.min - 1000);
        EXPECT_EQ(x.doc(), x.min) << x.ten;
    }
}

// Each card redraws on what it shows alone: a number half typed into one card survives what happens on the
// others (a sync run, another setting, a PIN being typed), while the card still follows its own setting.
TEST(ManHinhCaiDat, SoDangGoDoKhongBiTheKhacVeLai) {
    // A token in the keyring lets a sync run start at all.
    CanhCaiDat c;
    c.khoKhoa->muc.insert("com.korvane.pack.haravan.token", "tok");
    c.caiDat->setNguonDon("haravan");
    // The scripted source reports one progress line and returns no orders, so the run ends quickly
    // with a non-empty status.
    c.kichBan = [](NguonDonKichBan& n) {
        n.khiLayDon = [](const QString&, const NhanTienDo& tienDo) {
            tienDo(QStringLiteral("Trang 1: 0 đơn"));
            return QList<DonHang>{};
        };
    };
    c.taoManHinh();
    auto* bitrate = c.tim<QSpinBox>("oBitrate");
    auto* soNgay = c.tim<QSpinBox>("oSoNgayGiu");
    // On the way to 1500 kbps and to 120 days: neither is a value yet, so nothing is stored.
    bitrate->selectAll();
    // Selecting all and typing "15" leaves 15 in the box. That is below the minimum of 400, so it
    // is not a value, and the stored 1500 must not change.
    QTest::keyClicks(bitrate, "15");
    soNgay->selectAll();
    // Likewise "1" is below the minimum of 7 days, so the stored 60 stays.
    QTest::keyClicks(soNgay, "1");
    ASSERT_EQ(bitrate->text().toStdString(), "Chất lượng: 15 kbps");
    ASSERT_EQ(soNgay->text().toStdString(), "Giữ video 1 ngày");

    c.nut("nutDongBoNgay")->click();
    // Waits until the run is over and has set a status, so the sync card has redrawn before the
    // text is checked.
    ASSERT_TRUE(choDen([&] { return !c.dongBo->dangChay() && !c.dongBo->trangThai().isEmpty(); }));
    // The steps below change another setting, type into the PIN field and turn backup off. Each
    // one makes some other card redraw while the two half-typed numbers sit in their boxes.
    c.tim<QCheckBox>("hopGhiSerial")->click();
    QTest::keyClicks(c.tim<QLineEdit>("oPin"), "24");
    c.nut("nutTatSaoLuu")->click();
    EXPECT_EQ(bitrate->text().toStdString(), "Chất lượng: 15 kbps");
    EXPECT_EQ(soNgay->text().toStdString(), "Giữ video 1 ngày");
    // The half-typed text was never written: stored values are still 1500 and 60.
    EXPECT_EQ(c.docLai()->bitrateKbps(), 1500);
    EXPECT_EQ(c.docLai()->soNgayGiu(), 60);

    // A change made to the settings outside the screen still replaces the half-typed text, since
    // each card follows its own setting.
    c.caiDat->setBitrateKbps(2000);
    c.caiDat->setSoNgayGiu(90);
    EXPECT_EQ(bitrate->text().toStdString(), "Chất lượng: 2000 kbps");
    EXPECT_EQ(soNgay->text().toStdString(), "Giữ video 90 ngày");
}

// The size estimate depends on the resolution the camera runs at and on the bitrate.
TEST(ManHinhCaiDat, UocTinhDungLuongTheoDoPhanGiaiDangChay) {
    struct Ca {
        const char* doPhanGiai;
        int kbps;
        const char* mongDoi;
    };
    // An empty resolution means the camera is off, and the message asks to start it whatever the
    // bitrate. At 1920x1080 the 2500 kbps setting is scaled by 2.25, which is 1920·1080 over
    // 1280·720, giving 5625 kbps. At 640x480, 1500 kbps is kept unscaled. The MB figures match
    // kbps × 1000 / 8 × 60 bytes per minute in units of 1024×1024, rounded up. For example, 2500
    // kbps gives 18,750,000 bytes ≈ 17.9, shown as 18.
    const Ca ca[] = {
        {"", 2500, "Bật camera lên rồi mới ước tính được dung lượng."},
        {"", 6000, "Bật camera lên rồi mới ước tính được dung lượng."},
        {"1280x720", 2500, "Webcam đang chạy 1280x720 · thực dùng 2500 kbps ≈ 18 MB mỗi phút quay."},
        {"1920x1080", 2500, "Webcam đang chạy 1920x1080 · thực dùng 5625 kbps ≈ 41 MB mỗi phút quay."},
        {"640x480", 1500, "Webcam đang chạy 640x480 · thực dùng 1500 kbps ≈ 11 MB mỗi phút quay."},
    };
    for (const Ca& x : ca)
        EXPECT_EQ(MucCamera::uocTinhDungLuong(x.doPhanGiai, x.kbps), QString::fromUtf8(x.mongDoi)) << x.doPhanGiai;

    // On screen the estimate follows the resolution the camera runs at, not the picker, and the stepper at once.
    CanhCaiDat c;
    // The stored resolution (640x480) differs from the one the camera is opened at, so the
    // estimate can be seen following the running camera.
    c.caiDat->setDoPhanGiai("640x480");
    c.caiDat->setBitrateKbps(2500);
    c.taoManHinh();
    auto* uocTinh = c.nhan("uocTinhDungLuong");
    EXPECT_EQ(uocTinh->text(), "Bật camera lên rồi mới ước tính được dung lượng.");
    ASSERT_TRUE(c.moCamera("1280x720"));
    EXPECT_EQ(uocTinh->text(), QString::fromUtf8(ca[2].mongDoi));
    // One step takes 2500 to 2600 kbps, which is 19,500,000 bytes ≈ 18.6, shown as 19, and the
    // label updates without a reopen.
    c.tim<QSpinBox>("oBitrate")->stepUp();
    EXPECT_EQ(uocTinh->text(), "Webcam đang chạy 1280x720 · thực dùng 2600 kbps ≈ 19 MB mỗi phút quay.");
}

// The button that reopens the camera is disabled only while a recording runs.
TEST(ManHinhCaiDat, NutMoLaiCameraTatSuotLucQuay) {
    CanhCaiDat c;
    c.taoManHinh();
    auto* nut = c.nut("nutApDungCamera");
    ASSERT_TRUE(c.moCamera());
    EXPECT_TRUE(nut->isEnabled());
    // Starts a recording without a code. choDangGhi waits until the screen sees it recording.
    c.dieuPhoi->quayKhongMa();
    ASSERT_TRUE(c.choDangGhi(true));
    EXPECT_FALSE(nut->isEnabled());
    c.dieuPhoi->ketThucQuay();
    ASSERT_TRUE(c.choNghi());
    EXPECT_TRUE(nut->isEnabled());

    // Applying reopens the stored camera at the stored resolution, and the estimate follows what it then runs at.
    c.caiDat->setCameraId("lavfi:testsrc=size=640x480:rate=15");
    chonHang(c.tim<QComboBox>("chonDoPhanGiai"), "640x480");
    // Picking a resolution only stores it. The running camera keeps the size it was opened at
    // until the button is pressed.
    EXPECT_EQ(c.camera().doPhanGiai(), "640x360");
    nut->click();
    // The reopen finishes later, so the test waits for the new size before checking the estimate.
    ASSERT_TRUE(choDen([&] { return c.camera().doPhanGiai() == "640x480"; }));
    EXPECT_EQ(c.nhan("uocTinhDungLuong")->text(),
              "Webcam đang chạy 640x480 · thực dùng 1500 kbps ≈ 11 MB mỗi phút quay.");
}

// The picker's first entry is the default webcam, with empty data. Devices listed by the camera
// follow it, and only their id is stored.
TEST(ManHinhCaiDat, WebcamMacDinhRoiTungThietBiVaChiLuuId) {
    CanhCaiDat c;
    c.taoManHinh();
    auto* hop = c.tim<QComboBox>("chonWebcam");
    ASSERT_GE(hop->count(), 1);
    EXPECT_EQ(hop->itemText(0), "Webcam mặc định");
    EXPECT_EQ(hop->itemData(0).toString(), "");
    ThietBiCamera tb;
    tb.id = "usb-0000:00:14.0-2";
    tb.ten = "Logitech C920";
    tb.duongDan = "/dev/video7";
    // Handing the camera a new device list adds an entry to the open picker, with no reopen of the
    // screen.
    c.camera().datDanhSachThietBi({tb});
    ASSERT_EQ(hop->count(), 2);
    EXPECT_EQ(hop->itemText(1), "Logitech C920");
    chonHang(hop, tb.id);
    EXPECT_EQ(c.docLai()->cameraId(), tb.id);
    // Choosing the first entry stores an empty id, which stands for the default webcam.
    chonHang(hop, "");
    EXPECT_EQ(c.docLai()->cameraId(), "");
}

// A webcam stored earlier that is not plugged in now keeps its place in the picker, named as not found, rather
// than leaving the picker blank as if none was chosen; the stored id is left alone, and once the webcam is back
// its own name shows. A test pattern, never listed, is named as the camera names it.
TEST(ManHinhCaiDat, WebcamDaLuuKhongCamVanHienTrongHop) {
    // The stored id is set before the screen is built, so the picker must place it while the
    // camera does not list it.
    CanhCaiDat c;
    const QString id = "/dev/v4l/by-id/usb-046d_HD_Pro_Webcam_C920_A1B2C3-video-index0";
    c.caiDat->setCameraId(id);
    c.taoManHinh();
    auto* hop = c.tim<QComboBox>("chonWebcam");
    ThietBiCamera khac;
    khac.id = "usb-0000:00:14.0-2";
    khac.ten = "Logitech C270";
    khac.duongDan = "/dev/video0";
    c.camera().datDanhSachThietBi({khac});
    // Three entries: the default, the listed other webcam, and a placeholder for the stored one
    // that was not found. The placeholder keeps the stored id as its data and as its tooltip.
    ASSERT_EQ(hop->count(), 3);
    EXPECT_EQ(hop->currentText(), "Không thấy webcam đã chọn");
    EXPECT_EQ(hop->currentData().toString(), id);
    EXPECT_EQ(hop->itemData(hop->currentIndex(), Qt::ToolTipRole).toString(), id);
    EXPECT_EQ(c.docLai()->cameraId(), id);
    // Chosen again as it is, it stays the stored id.
    chonHang(hop, id);
    EXPECT_EQ(c.docLai()->cameraId(), id);

    ThietBiCamera tb;
    tb.id = id;
    tb.ten = "HD Pro Webcam C920";
    tb.duongDan = "/dev/video2";
    // Once the stored device is listed, its own entry replaces the placeholder, so the count stays
    // at 3 and the real name is selected.
    c.camera().datDanhSachThietBi({khac, tb});
    EXPECT_EQ(hop->count(), 3);
    EXPECT_EQ(hop->currentText(), "HD Pro Webcam C920");
    EXPECT_EQ(hop->findText("Không thấy webcam đã chọn"), -1);

    // A test source is never in the device list, so selecting it adds a fourth entry named from
    // the id's text after "lavfi:". Clearing the id removes that entry again. Both changes come
    // from the settings object, not the picker.
    c.caiDat->setCameraId("lavfi:testsrc=size=640x480:rate=15");
    EXPECT_EQ(hop->currentText(), "Nguồn thử: testsrc=size=640x480:rate=15");
    EXPECT_EQ(hop->count(), 4);
    c.caiDat->setCameraId("");
    EXPECT_EQ(hop->currentText(), "Webcam mặc định");
    EXPECT_EQ(hop->count(), 3);
}

// Switching the order platform reloads the keyring fields for the new platform and clears the last
// connection result.
TEST(ManHinhCaiDat, DoiNenTangNapLaiOKhoaVaXoaKetQua) {
    MayChuGia may;
    // Every count request is answered 401, because this test only needs some result to exist, not
    // a success.
    may.get("/com/orders/count.json", [](const httplib::Request&, httplib::Response& res) { res.status = 401; });
    may.chay();
    CanhCaiDat c;
    // Points every platform's server address at the local test server.
    c.mayChu = BangMayChu::tatCaVe(may.goc());
    c.khoKhoa->muc.insert("com.korvane.pack.haravan.token", "tok-h");
    c.khoKhoa->muc.insert("com.korvane.pack.kiotviet.retailer", "cuahang");
    c.khoKhoa->muc.insert("com.korvane.pack.kiotviet.clientSecret", "bimat");
    c.caiDat->setNguonDon("haravan");
    auto& man = c.taoManHinh();
    auto& nguon = *c.the<MucNguonDon>();
    // The credentials come back from the keyring's worker.
    EXPECT_TRUE(choDen([&] { return nguon.oNhap() == QMap<QString, QString>{{"token", "tok-h"}}; }));
    // The token field hides what is typed.
    EXPECT_EQ(c.tim<QLineEdit>("oTruong:token")->echoMode(), QLineEdit::Password);
    nguon.kiemTraKetNoi();
    // The connection test runs off the GUI thread, so the wait allows up to 20 s.
    ASSERT_TRUE(choDen([&] { return !nguon.dangThu(); }, 20000));
    ASSERT_TRUE(nguon.ketQuaToken().has_value());

    chonHang(c.tim<QComboBox>("chonNguon"), "kiotviet");
    // The result from the old platform is cleared as soon as the platform changes, and its label
    // is hidden.
    EXPECT_FALSE(nguon.ketQuaToken().has_value());
    EXPECT_FALSE(c.nhan("ketQuaKetNoi")->isVisibleTo(&man));
    // The new platform's fields are read back; clientId has no stored value, so it loads as an
    // empty string.
    EXPECT_TRUE(choDen([&] {
        return nguon.oNhap() ==
               QMap<QString, QString>{{"retailer", "cuahang"}, {"clientId", ""}, {"clientSecret", "bimat"}};
    }));
    // Lets queued work finish before checking that the old platform's token row is gone from the
    // screen.
    QCoreApplication::processEvents();
    EXPECT_EQ(man.findChild<QLineEdit*>("oTruong:token"), nullptr);
    EXPECT_EQ(c.tim<QLineEdit>("oTruong:retailer")->text(), "cuahang");
    EXPECT_EQ(c.tim<QLineEdit>("oTruong:retailer")->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(c.tim<QLineEdit>("oTruong:clientSecret")->echoMode(), QLineEdit::Password);
    // The hint and the unverified-source warning come from the same functions the card uses, so
    // this test follows them rather than fixed text.
    EXPECT_EQ(c.nhan("huongDanKetNoi")->text(), huongDanKetNoi("kiotviet"));
    EXPECT_EQ(c.nhan("canhBaoChuaKiemChung")->isVisibleTo(&man), !nguonDaKiemChung("kiotviet"));

    // Typing alone leaves the test disabled; saving trims what is stored but not what is shown.
    auto* kiemTra = c.nut("nutKiemTraKetNoi");
    EXPECT_FALSE(kiemTra->isEnabled());
    auto* clientId = c.tim<QLineEdit>("oTruong:clientId");
    // The surrounding spaces and tab check that saving trims the stored value.
    clientId->setText("  id-1 \t");
    emit clientId->textEdited(clientId->text());
    // Typing alone does not enable the test: it needs values known to be stored.
    EXPECT_FALSE(kiemTra->isEnabled());
    c.nut("nutLuuKhoa")->click();
    // Written on the keyring's worker.
    ASSERT_TRUE(choDen([&] { return !nguon.bieuMau().dangLuu(); }));
    EXPECT_EQ(c.khoKhoa->muc.value("com.korvane.pack.kiotviet.clientId"), "id-1");
    EXPECT_EQ(clientId->text(), "  id-1 \t");
    // After the save every field of this platform has a stored value, so the test button turns on.
    EXPECT_TRUE(kiemTra->isEnabled());

    // An emptied field deletes its credential.
    auto* biMat = c.tim<QLineEdit>("oTruong:clientSecret");
    // Clearing the field and saving removes the key from the keyring, not just stores an empty
    // value, and the test is disabled again.
    biMat->selectAll();
    QTest::keyClick(biMat, Qt::Key_Delete);
    c.nut("nutLuuKhoa")->click();
    ASSERT_TRUE(choDen([&] { return !nguon.bieuMau().dangLuu(); }));
    EXPECT_FALSE(c.khoKhoa->muc.contains("com.korvane.pack.kiotviet.clientSecret"));
    EXPECT_FALSE(kiemTra->isEnabled());
}

// The connection result turns green only when the server accepts the credential.
TEST(ManHinhCaiDat, KiemTraKetNoiVoiNenTangGiaChiXanhKhiKetNoiDuoc) {
    MayChuGia may;
    // Only the exact header "Bearer dung" gets a count back; anything else gets 401 with an error
    // body.
    may.get("/com/orders/count.json", [](const httplib::Request& req, httplib::Response& res) {
        if (req.get_header_value("Authorization") == "Bearer dung") {
            res.set_content(R"({"count": 7})", "application/json");
        } else {
            res.status = 401;
            res.set_content(R"({"error":"unauthorized"})", "application/json");
        }
    });
    may.chay();
    CanhCaiDat c;
    c.caiDat->setNguonDon("haravan");
    c.mayChu = BangMayChu::tatCaVe(may.goc());
    auto& man = c.taoManHinh();
    auto& nguon = *c.the<MucNguonDon>();
    ASSERT_TRUE(choDen([&] { return nguon.daNapKhoa(); }));
    auto* nut = c.nut("nutKiemTraKetNoi");
    auto* o = c.tim<QLineEdit>("oTruong:token");
    auto* ketQua = c.nhan("ketQuaKetNoi");

    struct Ca {
        const char* token;
        bool xanh;
    };
    // The third case has a space and a newline around the right token. It still turns green
    // because saving trims what is stored.
    for (const Ca& x : {Ca{"dung", true}, Ca{"sai", false}, Ca{" dung\n", true}}) {
        o->setText(x.token);
        emit o->textEdited(x.token);
        // Pressing saves first, so the test uses what is typed.
        c.nut("nutLuuKhoa")->click();
        ASSERT_TRUE(choDen([&] { return !nguon.bieuMau().dangLuu(); })) << x.token;
        ASSERT_TRUE(nut->isEnabled()) << x.token;
        nut->click();
        // While the check runs, the card reports it as running and the button stays disabled, so
        // it cannot be started twice.
        EXPECT_TRUE(nguon.dangThu());
        EXPECT_FALSE(nut->isEnabled());
        ASSERT_TRUE(choDen([&] { return !nguon.dangThu(); }, 20000)) << x.token;
        ASSERT_TRUE(nguon.ketQuaToken().has_value());
        // A result starting with "Kết nối được" counts as success.
        EXPECT_EQ(nguon.ketQuaToken()->startsWith("Kết nối được"), x.xanh) << nguon.ketQuaToken()->toStdString();
        EXPECT_TRUE(ketQua->isVisibleTo(&man));
        EXPECT_EQ(ketQua->text(), *nguon.ketQuaToken());
        EXPECT_TRUE(cungMau(ketQua, x.xanh ? BangMau::mauXanhLa : BangMau::mauDo)) << x.token;
        EXPECT_TRUE(nut->isEnabled());
    }
    // The last save stored the trimmed token.
    EXPECT_EQ(c.khoKhoa->muc.value("com.korvane.pack.haravan.token"), "dung");
}

// Covers the sync log under the card, the raw data sheet and its copy button, and how a failed run
// is shown.
TEST(ManHinhCaiDat, DongBoNhatKySauDongVaBangDuLieuThoChepVaoClipboard) {
    CanhCaiDat c;
    c.khoKhoa->muc.insert("com.korvane.pack.haravan.token", "tok");
    c.caiDat->setNguonDon("haravan");
    // Two flags are shared with the scripted fetch: cho holds the run open until the test lets it
    // go, and loi makes it throw. They are atomics because the fetch polls them while the test
    // sets them.
    auto cho = std::make_shared<std::atomic<bool>>(true);
    auto loi = std::make_shared<std::atomic<bool>>(false);
    const QString tho = QString::fromUtf8(R"({"id": 1001, "fulfillments": [{"tracking_number": "SPX123"}]})");
    c.kichBan = [cho, loi, tho](NguonDonKichBan& n) {
        n.tho = tho;
        n.khiLayDon = [cho, loi](const QString&, const NhanTienDo& tienDo) {
            while (*cho) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // Ten progress lines make the log longer than the six lines the card shows.
            for (int i = 1; i <= 10; ++i) tienDo(QStringLiteral("trang %1").arg(i));
            if (*loi) throw std::runtime_error("hỏng");
            return QList<DonHang>{};
        };
    };
    auto& man = c.taoManHinh();
    auto& nguon = *c.the<MucNguonDon>();
    auto* xemTho = c.nut("nutXemDuLieuTho");
    // The raw data button is disabled before any run, yet opening the sheet directly still shows a
    // fixed 760x560 sheet with a placeholder text and the copy button disabled.
    EXPECT_FALSE(xemTho->isEnabled());
    EXPECT_FALSE(c.tim<QWidget>("nhatKyDongBo")->isVisibleTo(&man));
    nguon.moXemTho();
    ASSERT_NE(nguon.bangDuLieuTho(), nullptr);
    EXPECT_TRUE(nguon.xemTho());
    EXPECT_EQ(nguon.bangDuLieuTho()->size(), QSize(760, 560));
    EXPECT_EQ(nguon.bangDuLieuTho()->findChild<QPlainTextEdit*>("oDuLieuTho")->toPlainText(),
              "Chưa có. Bấm Đồng bộ ngay rồi mở lại.");
    EXPECT_FALSE(nguon.bangDuLieuTho()->findChild<QPushButton*>("nutChepToanBo")->isEnabled());
    nguon.bangDuLieuTho()->findChild<QPushButton*>("nutDongTho")->click();
    EXPECT_FALSE(nguon.xemTho());

    c.nut("nutDongBoNgay")->click();
    // While the run is held open, both sync buttons are disabled and at least one progress bar is
    // visible.
    ASSERT_TRUE(choDen([&] { return c.dongBo->dangChay(); }));
    EXPECT_FALSE(c.nut("nutDongBoNgay")->isEnabled());
    EXPECT_FALSE(c.nut("nutLay30Ngay")->isEnabled());
    bool coQuay = false;
    for (auto* q : man.findChildren<QProgressBar*>()) coQuay = coQuay || q->isVisibleTo(&man);
    EXPECT_TRUE(coQuay);
    *cho = false;
    ASSERT_TRUE(choDen([&] { return !c.dongBo->dangChay() && !c.dongBo->mauTho().isNull(); }));
    EXPECT_TRUE(c.nut("nutDongBoNgay")->isEnabled());
    EXPECT_TRUE(cungMau(c.nhan("trangThaiDongBo"), BangMau::mauXanhLa));
    EXPECT_EQ(c.nhan("trangThaiDongBo")->text(), c.dongBo->trangThai());

    const QStringList nhatKy = c.dongBo->nhatKy();
    ASSERT_GT(nhatKy.size(), 6);
    QStringList hienRa;
    for (auto* n : c.tim<QWidget>("nhatKyDongBo")->findChildren<NhanMau*>()) hienRa << n->text();
    // The card shows only the last six log lines, in order. With a log of n lines that is the
    // lines from n − 6 on.
    EXPECT_EQ(hienRa, nhatKy.mid(nhatKy.size() - 6));

    EXPECT_TRUE(xemTho->isEnabled());
    xemTho->click();
    auto* sheet = nguon.bangDuLieuTho();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->findChild<QPlainTextEdit*>("oDuLieuTho")->toPlainText(), tho);
    // The clipboard is set to other text first, so the copy can be seen to replace it.
    QGuiApplication::clipboard()->setText("cũ");
    sheet->findChild<QPushButton*>("nutChepToanBo")->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), tho);
    sheet->findChild<QPushButton*>("nutDongTho")->click();

    // A run that ends in an error turns the status red and shows the reason beneath it.
    *loi = true;
    c.nut("nutLay30Ngay")->click();
    ASSERT_TRUE(choDen([&] { return !c.dongBo->loi().isEmpty() && !c.dongBo->dangChay(); }));
    EXPECT_TRUE(cungMau(c.nhan("trangThaiDongBo"), BangMau::mauDo));
    EXPECT_TRUE(c.nhan("loiDongBo")->isVisibleTo(&man));
    EXPECT_EQ(c.nhan("loiDongBo")->text(), c.dongBo->loi());
}

// Choosing a backup folder turns backup on. The off button and the catch-up button only work while
// a folder is set, and turning backup off clears it.
TEST(ManHinhCaiDat, SaoLuuChonTatVaNutBu) {
    CanhCaiDat c;
    auto& man = c.taoManHinh();
    auto* chu = c.tim<NhanRutGon>("chuThuMucSaoLuu");
    auto* tat = c.nut("nutTatSaoLuu");
    auto* bu = c.nut("nutSaoLuuBu");
    // With no folder, the label says backup is off, in the secondary text colour, and neither
    // action can be used.
    EXPECT_EQ(chu->chuDayDu(), "Chưa bật sao lưu");
    EXPECT_TRUE(cungMau(chu, BangMau::mauChuPhu));
    EXPECT_FALSE(tat->isVisibleTo(&man));
    EXPECT_FALSE(bu->isEnabled());

    // The folder must exist so the chooser can write its marker into it.
    const QString dich = c.thuMucKhac.filePath("sao-luu");
    QDir().mkpath(dich);
    c.thuMucSeChon = dich;
    c.nut("nutChonThuMucSaoLuu")->click();
    EXPECT_EQ(chu->chuDayDu(), dich);
    EXPECT_TRUE(cungMau(chu, BangMau::mauChuChinh));
    EXPECT_TRUE(tat->isVisibleTo(&man));
    EXPECT_TRUE(bu->isEnabled());
    bu->click();
    // The catch-up run ends later; the card's status label then matches the service's status.
    ASSERT_TRUE(choDen([&] { return !c.saoLuu->dangChay() && !c.saoLuu->trangThai().isEmpty(); }));
    EXPECT_EQ(c.nhan("trangThaiSaoLuu")->text(), c.saoLuu->trangThai());

    tat->click();
    // Turning off stores an empty folder and brings back the off label.
    EXPECT_EQ(c.docLai()->thuMucSaoLuu(), "");
    EXPECT_EQ(chu->chuDayDu(), "Chưa bật sao lưu");
    EXPECT_FALSE(tat->isVisibleTo(&man));
    EXPECT_FALSE(bu->isEnabled());
}

// The backup chooser refuses any folder that is the data folder, lies inside it or contains it,
// and writes its marker only into a folder it accepts.
TEST(ManHinhCaiDat, SaoLuuTuChoiThuMucKhongPhaiBanSao) {
    using VT = SaoLuu::ViTri;
    CanhCaiDat c;
    auto& man = c.taoManHinh();
    const QString goc = c.kho->thuMucGoc();
    ASSERT_TRUE(QDir().mkpath(goc + "/videos"));
    // A symlink to the data folder, to show that links are resolved before comparing.
    ASSERT_TRUE(QFile::link(goc, c.thuMucKhac.filePath("lienKet")));
    auto* loi = c.nhan("loiSaoLuu");
    auto* chu = c.tim<NhanRutGon>("chuThuMucSaoLuu");
    EXPECT_FALSE(loi->isVisibleTo(&man));
    const QString tot = c.thuMucKhac.filePath("SaoLuu");
    struct Ca {
        const char* ten;
        QString thuMuc;
        VT mong;
    };
    // The data folder is thuMuc/goc, so thuMuc's own path contains it. "goc2" shares the start of
    // the name but is a separate folder, so the check compares whole folders, not string prefixes.
    // The link and the ".." path both resolve to the data folder itself.
    const Ca cac[] = {
        {"the data folder", goc, VT::trung},
        {"inside it", goc + "/videos", VT::namTrong},
        {"containing it", c.thuMuc.path(), VT::chuaGoc},
        {"a link to it", c.thuMucKhac.filePath("lienKet"), VT::trung},
        {"back to it through ..", goc + "/videos/..", VT::trung},
        {"a sibling sharing its name's start", goc + "2", VT::rieng},
        {"a folder of its own", tot, VT::rieng},
    };
    for (const Ca& ca : cac) {
        SCOPED_TRACE(ca.ten);
        ASSERT_TRUE(QDir().mkpath(ca.thuMuc));
        // The previous setting is kept so a refusal can be seen to leave it unchanged.
        const QString truoc = c.caiDat->thuMucSaoLuu();
        c.thuMucSeChon = ca.thuMuc;
        c.nut("nutChonThuMucSaoLuu")->click();
        const QString danhDau = ca.thuMuc + "/" + SaoLuu::kTepDanhDau;
        // An accepted folder is stored, shown, and gets the marker file. A refused one shows the
        // reason after a fixed prefix, keeps the previous setting and gets no marker. The last
        // case is accepted, so after the loop the setting is tot.
        if (ca.mong == VT::rieng) {
            EXPECT_FALSE(loi->isVisibleTo(&man));
            EXPECT_EQ(c.docLai()->thuMucSaoLuu(), ca.thuMuc);
            EXPECT_EQ(chu->chuDayDu(), ca.thuMuc);
            EXPECT_TRUE(QFileInfo(danhDau).isFile());
        } else {
            EXPECT_TRUE(loi->isVisibleTo(&man));
            EXPECT_EQ(loi->text().toStdString(),
                      ("Không dùng được thư mục vừa chọn. " + SaoLuu::lyDo(ca.mong)).toStdString());
            EXPECT_EQ(c.docLai()->thuMucSaoLuu(), truoc);
            EXPECT_FALSE(QFileInfo::exists(danhDau));
        }
    }

    // Choosing the folder again leaves the marker again.
    ASSERT_TRUE(QFile::remove(tot + "/" + SaoLuu::kTepDanhDau));
    c.thuMucSeChon = tot;
    c.nut("nutChonThuMucSaoLuu")->click();
    EXPECT_TRUE(QFileInfo(tot + "/" + SaoLuu::kTepDanhDau).isFile());

    // A folder that cannot take the marker is no backup either.
    QFile chan(c.thuMucKhac.filePath("chan"));
    ASSERT_TRUE(chan.open(QIODevice::WriteOnly));
    chan.close();
    c.thuMucSeChon = c.thuMucKhac.filePath("chan/SaoLuu");
    c.nut("nutChonThuMucSaoLuu")->click();
    EXPECT_TRUE(loi->text().startsWith("Không ghi được vào thư mục vừa chọn")) << loi->text().toStdString();
    // The refused path is not stored; the setting stays on the last accepted folder.
    EXPECT_EQ(c.caiDat->thuMucSaoLuu(), tot);

    // A setting made before the check existed: the card's run says why it copies nothing.
    c.the<MucSaoLuu>()->tatSaoLuu();
    EXPECT_FALSE(loi->isVisibleTo(&man));
    // Setting the folder on the settings object directly skips the chooser's check, so a folder
    // inside the data folder is stored. The catch-up run must then refuse to copy and give the
    // reason.
    c.caiDat->setThuMucSaoLuu(goc + "/videos");
    c.nut("nutSaoLuuBu")->click();
    ASSERT_TRUE(choDen([&] { return !c.saoLuu->dangChay() && !c.saoLuu->trangThai().isEmpty(); }));
    EXPECT_EQ(c.nhan("trangThaiSaoLuu")->text().toStdString(),
              ("Không chép gì. " + SaoLuu::lyDo(VT::namTrong)).toStdString());

    // A new data folder inside the backup folder is named on the backup card at once.
    c.caiDat->setThuMucSaoLuu(tot);
    c.thuMucSeChon = tot + "/Kho";
    QDir().mkpath(*c.thuMucSeChon);
    // Choosing a new data folder inside the backup folder shows the "contains the data folder"
    // reason on the backup card without running a backup.
    c.nut("nutChonThuMucGoc")->click();
    EXPECT_TRUE(loi->isVisibleTo(&man));
    EXPECT_EQ(loi->text().toStdString(), SaoLuu::lyDo(VT::chuaGoc).toStdString());
}

// A backup folder stored before the screen opens is checked when the screen is built, and any
// problem is shown.
TEST(ManHinhCaiDat, SaoLuuDatTuTruocDuocNoiKhiMoManHinh) {
    struct Ca {
        const char* ten;
        std::function<QString(CanhCaiDat&)> datThuMuc;
        std::function<QString()> mong;  // empty: nothing shown
    };
    const Ca cac[] = {
        {"the data folder itself", [](CanhCaiDat& c) { return c.kho->thuMucGoc(); },
         [] { return SaoLuu::lyDo(SaoLuu::ViTri::trung); }},
        {"an unplugged drive's empty mount point",
         [](CanhCaiDat& c) {
             // An empty folder with no marker stands for the mount point of a drive that is not
             // plugged in.
             QDir().mkpath(c.thuMucKhac.filePath("usb"));
             return c.thuMucKhac.filePath("usb");
         },
         [] {
             return QString(
                 "Không thấy ổ sao lưu ở thư mục này (thiếu tệp đánh dấu .korvane-saoluu), nên video mới "
                 "chưa được chép. Cắm lại ổ rồi mở lại Cài đặt, hoặc bấm Chọn… để chọn lại thư mục.");
         }},
        {"a marked folder",
         [](CanhCaiDat& c) {
             QDir().mkpath(c.thuMucKhac.filePath("usb"));
             SaoLuu::danhDauThuMuc(c.thuMucKhac.filePath("usb"));
             return c.thuMucKhac.filePath("usb");
         },
         [] { return QString(); }},
    };
    for (const Ca& ca : cac) {
        SCOPED_TRACE(ca.ten);
        // Each case gets its own harness, so a message from one case cannot carry into the next.
        CanhCaiDat c;
        c.caiDat->setThuMucSaoLuu(ca.datThuMuc(c));
        auto& man = c.taoManHinh();
        auto* loi = c.nhan("loiSaoLuu");
        const QString mong = ca.mong();
        if (mong.isEmpty()) {
            // The check may finish after the screen is built, so the test lets events run for 200
            // ms before asserting that nothing is shown.
            cum_thu::chay(200);
            EXPECT_FALSE(loi->isVisibleTo(&man)) << loi->text().toStdString();
        } else {
            // Waits for the message, since the check may report after the screen is built.
            ASSERT_TRUE(choDen([&] { return loi->isVisibleTo(&man); }));
            EXPECT_EQ(loi->text().toStdString(), mong.toStdString());
        }
    }
}

// The drive's state on the card is looked at again whenever a catch-up run or a per-save copy ends, so it never
// says the opposite of the run beside it; a refusal of the chooser is no look at the drive and stays.
TEST(ManHinhCaiDat, SaoLuuXemLaiOSauMoiLanChep) {
    // The drive's state on the card is checked again when a catch-up run or a per-save copy ends.
    // A refusal from the chooser stays shown.
    CanhCaiDat c;
    const QString usb = c.thuMucKhac.filePath("usb");
    QDir().mkpath(usb);
    ASSERT_TRUE(SaoLuu::danhDauThuMuc(usb));
    c.caiDat->setThuMucSaoLuu(usb);
    auto& man = c.taoManHinh();
    auto* loi = c.nhan("loiSaoLuu");
    const auto chayBu = [&] {
        c.nut("nutSaoLuuBu")->click();
        EXPECT_TRUE(choDen([&] { return !c.saoLuu->dangChay() && !c.saoLuu->trangThai().isEmpty(); }));
    };
    // Gives the opening check time to finish before asserting that no hint is shown.
    cum_thu::chay(200);
    EXPECT_FALSE(loi->isVisibleTo(&man));

    // Unplugged (the marker gone with it) after the screen was shown: the run's end brings the hint.
    ASSERT_TRUE(QFile::remove(usb + "/" + SaoLuu::kTepDanhDau));
    chayBu();
    ASSERT_TRUE(choDen([&] { return loi->isVisibleTo(&man); }));
    EXPECT_EQ(loi->text(), MucSaoLuu::kKhongThayOSaoLuu);

    // Plugged back in: the next run's end takes the hint away again.
    ASSERT_TRUE(SaoLuu::danhDauThuMuc(usb));
    chayBu();
    // With the marker back, the run ends with nothing to copy, and the hint goes once the card
    // looks again.
    EXPECT_EQ(c.nhan("trangThaiSaoLuu")->text(), "Xong — 0 video đã có bản sao.");
    ASSERT_TRUE(choDen([&] { return !loi->isVisibleTo(&man); }));

    // And so does a per-save copy's end.
    ASSERT_TRUE(QFile::remove(usb + "/" + SaoLuu::kTepDanhDau));
    // A record whose file was never written: only the end of the per-save copy matters, which must
    // bring the hint back.
    BanGhiVideo bg;
    bg.id = "V1";
    bg.filePath = c.kho->thuMucGoc() + "/videos/2024/05/01/a.mp4";
    c.saoLuu->saoLuuMot(bg);
    ASSERT_TRUE(choDen([&] { return loi->isVisibleTo(&man); }));
    EXPECT_EQ(loi->text(), MucSaoLuu::kKhongThayOSaoLuu);

    // A folder refused by the chooser keeps its reason through a run's end.
    ASSERT_TRUE(SaoLuu::danhDauThuMuc(usb));
    // Choosing the data folder as the backup folder is refused, which shows a chooser reason while
    // the marker is present again.
    c.thuMucSeChon = c.kho->thuMucGoc();
    c.nut("nutChonThuMucSaoLuu")->click();
    const QString tuChoi = loi->text();
    EXPECT_TRUE(tuChoi.startsWith("Không dùng được thư mục vừa chọn.")) << tuChoi.toStdString();
    // Even with the drive found, the run's end leaves the chooser's reason in place.
    chayBu();
    cum_thu::chay(200);
    EXPECT_TRUE(loi->isVisibleTo(&man));
    EXPECT_EQ(loi->text(), tuChoi);
}

// Setting, changing and removing the PIN, with the status text, colours and button labels that go
// with each state.
TEST(ManHinhCaiDat, DatDoiBoMaPin) {
    CanhCaiDat c;
    auto& man = c.taoManHinh();
    auto& khoa = *c.the<MucKhoaCaiDat>();
    auto* o = c.tim<QLineEdit>("oPin");
    auto* dat = c.nut("nutDatPin");
    auto* bo = c.nut("nutBoKhoa");
    auto* trangThai = c.nhan("trangThaiPin");
    // Unlocked state: a warning in amber, the "Đặt mã" label, a disabled button until something is
    // typed, and no remove button.
    EXPECT_EQ(trangThai->text(), "Chưa khoá. Nhân viên ở bàn đóng gói đổi được thư mục lưu và tắt được tiếng báo.");
    EXPECT_TRUE(cungMau(trangThai, BangMau::mauHoPhach));
    EXPECT_EQ(o->placeholderText(), "Đặt mã PIN");
    EXPECT_EQ(dat->text(), "Đặt mã");
    EXPECT_FALSE(dat->isEnabled());
    EXPECT_FALSE(bo->isVisibleTo(&man));

    // The PIN is trimmed before hashing: "  1234 " stores the same hash as "1234", and checking
    // "1234" passes.
    QTest::keyClicks(o, "  1234 ");
    EXPECT_TRUE(dat->isEnabled());
    dat->click();
    EXPECT_EQ(c.docLai()->maPinBam(), CaiDat::bamPin("1234"));
    EXPECT_TRUE(c.docLai()->kiemTraPin("1234"));
    // After setting, the field is cleared, the card confirms, the status turns green, and the
    // button and placeholder switch to changing the PIN.
    EXPECT_EQ(o->text(), "");
    EXPECT_EQ(khoa.thongBaoPin(), "Đã đặt mã PIN.");
    EXPECT_TRUE(c.nhan("thongBaoPin")->isVisibleTo(&man));
    EXPECT_TRUE(trangThai->text().startsWith("Đang khoá."));
    EXPECT_TRUE(cungMau(trangThai, BangMau::mauXanhLa));
    EXPECT_EQ(o->placeholderText(), "Mã PIN mới");
    EXPECT_EQ(dat->text(), "Đổi mã");
    EXPECT_TRUE(bo->isVisibleTo(&man));

    QTest::keyClicks(o, "98");
    // Return in the field sets the PIN like the button, replacing the hash with the one for "98".
    QTest::keyClick(o, Qt::Key_Return);
    EXPECT_EQ(c.docLai()->maPinBam(), CaiDat::bamPin("98"));

    QTest::keyClicks(o, "giu");
    // Removing the lock stores an empty hash and leaves whatever is in the field as typed.
    bo->click();
    EXPECT_EQ(c.docLai()->maPinBam(), "");
    EXPECT_EQ(khoa.thongBaoPin(), "Đã bỏ khoá.");
    EXPECT_EQ(o->text(), "giu");
    EXPECT_EQ(trangThai->text(), "Chưa khoá. Nhân viên ở bàn đóng gói đổi được thư mục lưu và tắt được tiếng báo.");
}

// A PIN of white space alone, of any kind the settings object trims, never reaches it: neither as a new lock
// nor as a silent removal of the one that is set.
TEST(ManHinhCaiDat, MaPinToanKhoangTrangBiTuChoi) {
    // Plain spaces, a tab, a no-break space, a newline, CRLF, and an em space followed by an
    // ideographic space.
    const QString cacMa[] = {"   ", "\t", QString(QChar(0x00A0)), "\n", "\r\n", QString(QChar(0x2003)) + "\u3000"};
    // Runs once with no PIN set and once with an existing PIN, which must survive each attempt.
    for (const bool daCo : {false, true}) {
        CanhCaiDat c;
        if (daCo) c.caiDat->datPin("5555");
        const QString truoc = c.caiDat->maPinBam();
        c.taoManHinh();
        auto& khoa = *c.the<MucKhoaCaiDat>();
        auto* o = c.tim<QLineEdit>("oPin");
        for (const QString& ma : cacMa) {
            o->setText(ma);
            EXPECT_FALSE(c.nut("nutDatPin")->isEnabled()) << ma.toStdString();
            // Calls the card's set method directly and presses Return, so both paths are checked
            // even though the button is already disabled.
            khoa.datMaPin();
            QTest::keyClick(o, Qt::Key_Return);
            EXPECT_EQ(c.docLai()->maPinBam(), truoc) << ma.toStdString();
            // A refused PIN also shows no message.
            EXPECT_FALSE(khoa.thongBaoPin().has_value());
        }
    }
}

// The owner who sets the first PIN from the open settings screen stays on it; a fresh window asks for the PIN.
TEST(ManHinhCaiDat, DatMaPinDauTienKhongDayRaManHinhNhapPin) {
    CanhCaiDat c;
    c.taoManHinh();
    // Drops the harness's own screen, so the window under test builds the only settings screen.
    c.man.reset();
    auto taoKhung = [&] {
        auto k = std::make_unique<KhungChinh>(*c.caiDat, c.trangThai);
        // The window is given a factory for the settings screen, built from the harness's camera,
        // store, services and autostart entry.
        k->dangKyManHinh(KhungChinh::ManHinh::caiDat, [&c](TrangThaiApp& tt, CaiDat& cd) -> QWidget* {
            return new ManHinhCaiDat(tt.camera(), *c.kho, c.dongBo.get(), c.saoLuu.get(), cd,
                                     ManHinhCaiDat::NenTang{{}, {}, c.tuKhoiDong});
        });
        k->resize(1200, 800);
        k->show();
        return k;
    };
    c.trangThai.datQuyenCamera(TrangThaiApp::QuyenCamera::duocPhep);
    c.trangThai.datDieuPhoi(c.cumDieuPhoi);
    // The harness owns the sync and backup services, so they are passed as shared_ptr with no-op
    // deleters to keep the app state from deleting them.
    c.trangThai.datDongBo(std::shared_ptr<CongDongBo>(c.dongBo.get(), [](CongDongBo*) {}));
    c.trangThai.datSaoLuu(std::shared_ptr<CongSaoLuu>(c.saoLuu.get(), [](CongSaoLuu*) {}));
    auto khung = taoKhung();
    khung->chonManHinh(KhungChinh::ManHinh::caiDat);
    auto* man = qobject_cast<ManHinhCaiDat*>(khung->noiDungChiTiet());
    ASSERT_NE(man, nullptr);
    auto* o = man->findChild<QLineEdit*>("oPin");
    QTest::keyClicks(o, "2468");
    man->findChild<QPushButton*>("nutDatPin")->click();
    QCoreApplication::processEvents();
    // After the first PIN is set, the window keeps showing the same screen object and stays
    // unlocked, instead of switching to PIN entry.
    EXPECT_EQ(khung->noiDungChiTiet(), man);
    EXPECT_EQ(khung->tenNoiDung(), "manHinh:Cài đặt");
    EXPECT_TRUE(khung->daMoKhoa());
    EXPECT_EQ(man->findChild<MucKhoaCaiDat*>()->thongBaoPin(), "Đã đặt mã PIN.");
    khung.reset();

    // A fresh window over the same settings opens PIN entry, since a PIN is now set.
    auto moi = taoKhung();
    moi->chonManHinh(KhungChinh::ManHinh::caiDat);
    EXPECT_EQ(moi->tenNoiDung(), "nhapPin");
}

// The autostart switch writes the entry file when turned on and removes it when turned off. The
// switch shows whether the file is there.
TEST(ManHinhCaiDat, CongTacTuKhoiDongTheoTepTrenDia) {
    CanhCaiDat c;
    auto& man = c.taoManHinh();
    auto& khoiDong = *c.the<MucKhoiDong>();
    auto* hop = c.tim<QCheckBox>("hopTuKhoiDong");
    EXPECT_FALSE(hop->isChecked());
    hop->click();
    EXPECT_TRUE(QFile::exists(c.tuKhoiDong->duongDanTep()));
    EXPECT_TRUE(khoiDong.tuKhoiDong());
    EXPECT_TRUE(hop->isChecked());
    EXPECT_FALSE(khoiDong.loiTuKhoiDong().has_value());
    hop->click();
    EXPECT_FALSE(QFile::exists(c.tuKhoiDong->duongDanTep()));
    EXPECT_FALSE(hop->isChecked());

    // An entry written by someone else is seen when the screen is shown again.
    ASSERT_FALSE(c.tuKhoiDong->dangKy().has_value());
    // Hiding and showing the screen makes it look at the disk again, so the switch shows the
    // file's current state.
    man.hide();
    man.show();
    EXPECT_TRUE(hop->isChecked());
}

TEST(ManHinhCaiDat, TuKhoiDongLoiGhiHienLyDoVaCongTacVeTat) {
    CanhCaiDat c;
    // The autostart folder's parent is a regular file, so the folder can be neither made nor written.
    QFile chan(c.thuMucKhac.filePath("tep"));
    ASSERT_TRUE(chan.open(QIODevice::WriteOnly));
    chan.close();
    // Points autostart at a folder below the regular file "tep", so writing the entry must fail.
    c.tuKhoiDong = std::make_shared<TuKhoiDongXdg>(c.thuMucKhac.filePath("tep/autostart"), "/usr/bin/true");
    auto& man = c.taoManHinh();
    auto& khoiDong = *c.the<MucKhoiDong>();
    auto* hop = c.tim<QCheckBox>("hopTuKhoiDong");
    // A failed write puts the switch back off and records the error.
    hop->click();
    EXPECT_FALSE(hop->isChecked());
    EXPECT_FALSE(khoiDong.tuKhoiDong());
    ASSERT_TRUE(khoiDong.loiTuKhoiDong().has_value());
    // The error names the folder it could not write. It starts with "Không đặt được: " and does
    // not contain "Ứng dụng".
    EXPECT_TRUE(khoiDong.loiTuKhoiDong()->startsWith("Không đặt được: ")) << khoiDong.loiTuKhoiDong()->toStdString();
    EXPECT_TRUE(khoiDong.loiTuKhoiDong()->contains(c.thuMucKhac.filePath("tep/autostart")));
    EXPECT_FALSE(khoiDong.loiTuKhoiDong()->contains("Ứng dụng"));
    auto* chu = c.nhan("loiTuKhoiDong");
    EXPECT_TRUE(chu->isVisibleTo(&man));
    EXPECT_TRUE(cungMau(chu, BangMau::mauDo));
    // Switching off succeeds (there is nothing to remove) and clears the error.
    khoiDong.datTuKhoiDong(false);
    EXPECT_FALSE(khoiDong.loiTuKhoiDong().has_value());
    EXPECT_FALSE(chu->isVisibleTo(&man));
    EXPECT_FALSE(hop->isChecked());
}
}  // namespace

// The card draws the shared credential form: with a keyring that answers only when the test lets it, the screen
// opens and takes typing at once, an early "Lưu khoá" writes only what was typed and leaves the fields still
// being read as stored, and the answers fill the other inputs without touching the typed one. A field the keyring
// cannot give is named in red, and the test stays disabled until it is known to be stored.
TEST(ManHinhCaiDat, KhoaChamLuuSomGiuKhoaChuaNap) {
    // Stored credentials for all three fields, then a closed keyring that holds its answers until
    // the test opens it.
    CanhCaiDat c;
    c.khoKhoa->muc.insert("com.korvane.pack.kiotviet.retailer", "cuahang");
    c.khoKhoa->muc.insert("com.korvane.pack.kiotviet.clientId", "id-cu");
    c.khoKhoa->muc.insert("com.korvane.pack.kiotviet.clientSecret", "bimat");
    c.caiDat->setNguonDon("kiotviet");
    c.khoKhoa->dongCua();
    auto& man = c.taoManHinh();
    auto& nguon = *c.the<MucNguonDon>();
    // Exactly one read is waiting, so the screen has asked for the stored values but has none yet.
    ASSERT_TRUE(choDen([&] { return c.khoKhoa->soDangCho() == 1; }));
    EXPECT_FALSE(nguon.daNapKhoa());
    auto* clientId = c.tim<QLineEdit>("oTruong:clientId");
    clientId->setFocus();
    QTest::keyClicks(clientId, "id-moi");
    // Saving before the stored values arrive must write only the field that was typed.
    c.nut("nutLuuKhoa")->click();
    // The test stays disabled while it is not known that every field is stored.
    EXPECT_FALSE(c.nut("nutKiemTraKetNoi")->isEnabled());
    c.khoKhoa->moCua();
    ASSERT_TRUE(choDen([&] { return nguon.daNapKhoa() && !nguon.bieuMau().dangLuu(); }));
    // The fields that were never loaded keep their stored values; only clientId takes the typed
    // value.
    EXPECT_EQ(c.khoKhoa->muc.value("com.korvane.pack.kiotviet.retailer"), "cuahang");
    EXPECT_EQ(c.khoKhoa->muc.value("com.korvane.pack.kiotviet.clientId"), "id-moi");
    EXPECT_EQ(c.khoKhoa->muc.value("com.korvane.pack.kiotviet.clientSecret"), "bimat");
    EXPECT_EQ(c.tim<QLineEdit>("oTruong:retailer")->text(), "cuahang");
    EXPECT_EQ(c.tim<QLineEdit>("oTruong:clientSecret")->text(), "bimat");
    // The same widget object must still hold the typed text after the answers arrive, so the rows
    // were filled in place.
    EXPECT_EQ(c.tim<QLineEdit>("oTruong:clientId"), clientId) << "the rows were not rebuilt under the typing";
    EXPECT_EQ(clientId->text(), "id-moi");
    EXPECT_TRUE(c.nut("nutKiemTraKetNoi")->isEnabled());
    EXPECT_FALSE(c.nhan("loiKhoa")->isVisibleTo(&man));
    // Every read the keyring records ran off the GUI thread.
    for (QThread* l : c.khoKhoa->cacLuongDoc()) EXPECT_NE(l, QCoreApplication::instance()->thread());

    // Makes the secret's read fail, then asks the card to load the fields again.
    c.khoKhoa->hongDoc = {QStringLiteral("com.korvane.pack.kiotviet.clientSecret")};
    nguon.napONhap();
    ASSERT_TRUE(choDen([&] { return nguon.daNapKhoa(); }));
    EXPECT_TRUE(c.nhan("loiKhoa")->isVisibleTo(&man));
    EXPECT_EQ(c.nhan("loiKhoa")->text(), *nguon.bieuMau().loiKhoa());
    EXPECT_TRUE(c.nhan("loiKhoa")->text().startsWith("Không đọc được Client Secret đã lưu"));
    EXPECT_TRUE(cungMau(c.nhan("loiKhoa"), BangMau::mauDo));
    // The secret is not known to be stored, so the test stays disabled and a red message names the
    // field.
    EXPECT_FALSE(c.nut("nutKiemTraKetNoi")->isEnabled());
    c.nut("nutLuuKhoa")->click();
    ASSERT_TRUE(choDen([&] { return !nguon.bieuMau().dangLuu(); }));
    // Saving with the unread secret left empty keeps its stored value rather than deleting it.
    EXPECT_EQ(c.khoKhoa->muc.value("com.korvane.pack.kiotviet.clientSecret"), "bimat");
}

// Until the owner has chosen how long videos are kept, the storage card says that nothing is removed, and offers
// to keep the number shown; choosing it, or another number, is remembered and the note goes.
TEST(ManHinhCaiDat, ChuaChonSoNgayGiuThiNoiRoVaChoChon) {
    // Runs once choosing by the note's button and once by typing a number into the box.
    for (const bool bangNut : {true, false}) {
        SCOPED_TRACE(bangNut ? "by the button" : "by the number");
        CanhCaiDat c;
        c.caiDat->setDaChonSoNgayGiu(false);
        c.taoManHinh();
        // The window is shown because isVisible is only true for widgets on a shown window.
        c.man->show();
        auto* chuaChon = c.nhan("chuaChonSoNgayGiu");
        auto* nut = c.nut("nutChonSoNgayGiu");
        ASSERT_TRUE(chuaChon && nut);
        EXPECT_TRUE(chuaChon->isVisible());
        EXPECT_TRUE(chuaChon->text().startsWith(QStringLiteral("Chưa chọn số ngày giữ, nên chưa video nào bị xoá.")));
        // The button offers the number already in the box, 60 days.
        EXPECT_EQ(nut->text(), QStringLiteral("Giữ video 60 ngày"));
        if (bangNut)
            nut->click();
        else
            c.tim<QSpinBox>("oSoNgayGiu")->setValue(45);
        EXPECT_FALSE(chuaChon->isVisible());
        EXPECT_FALSE(nut->isVisible());
        EXPECT_TRUE(c.docLai()->daChonSoNgayGiu());
        // The button keeps the 60 shown; the box stores 45.
        EXPECT_EQ(c.docLai()->soNgayGiu(), bangNut ? 60 : 45);
    }
}
