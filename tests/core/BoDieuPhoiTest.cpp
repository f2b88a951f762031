/*
 * Tests the recording coordinator BoDieuPhoi end to end against a fake camera, a recorder of sound
 * cues, a fake clock with a hand-driven timer, an in-memory key store, a fake disk-space meter and
 * a real data store in a temporary folder. Each test feeds codes either as camera reads (doc) or
 * as typed input (go), moves time with tien, and pumps both the journal writer and the Qt event
 * loop so that results posted back to the GUI thread arrive. Background work runs inline by
 * default; with bomTay set it waits in viecNen until the test runs it in a chosen order.
 * Assertions read the coordinator's published state, the fake camera's counters, the cues played,
 * and the records and journal lines read back from disk.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "LoiNhapXuatGia.h"
#include "core/BoDieuPhoi.h"
#include "core/BoSuaBanGhi.h"
#include "core/CaiDat.h"
#include "core/CameraEngine.h"
#include "core/CumDieuPhoi.h"
#include "core/NhanVideoDoDang.h"
#include "core/TiengBao.h"
#include "gia/core/CameraGia.h"
#include "gia/core/DauRaAmThanhGia.h"
#include "gia/core/HenGioTay.h"
#include "gia/core/KhoKhoaBoNho.h"
#include "gia/core/TiengBaoGhiLai.h"
#include "gia/store/DoDungLuongGia.h"
#include "gia/store/DonVaoKho.h"
#include "gia/store/DongHoGia.h"
#include "gia/store/KhoTrenDia.h"
#include "store/KhoDuLieu.h"

using namespace std::chrono_literals;

namespace {

// Bytes in one MiB (1024 × 1024), used to build disk-space and size figures; for example 3'145'728
// is exactly 3 MiB and prints as "3.0 MB".
constexpr qint64 kMiB = 1'048'576;

// Fixture videos made once by the ffmpeg tool, an independent writer.
QString tepMau(const QString& ten, const QStringList& thamSo) {
    // Allocated once and kept for the whole test process, so each fixture file is produced at most
    // once per run and shared by every test.
    static QTemporaryDir* thuMuc = new QTemporaryDir();
    const QString tep = thuMuc->filePath(ten);
    // The file is only produced on first request. If ffmpeg fails, no file exists, and SetUp's
    // existence check on the sample video stops the test there.
    if (!QFile::exists(tep)) {
        QProcess p;
        // The argument list is the common quiet/overwrite flags, then the caller's input and
        // encoder arguments, then the output path, which ffmpeg takes as the last argument.
        p.start("ffmpeg", QStringList{"-hide_banner", "-loglevel", "error", "-y"} + thamSo + QStringList{tep});
        // Waits up to 60 s and ignores the exit status; the caller's existence check is what
        // catches a failed run.
        p.waitForFinished(60000);
    }
    return tep;
}

QString videoMau() {
    // A 2-second 320x240 test pattern at 30 fps; its 2-second length is the durationSec every
    // saved record is expected to carry.
    return tepMau("mau.mp4", {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=30", "-t", "2", "-c:v", "libx264"});
}

QString tiengMau() {
    // An audio-only 2-second tone with no picture stream, used to produce a finished file that
    // fails the coordinator's video check.
    return tepMau("tieng.mp4", {"-f", "lavfi", "-i", "sine=frequency=440", "-t", "2", "-c:a", "aac"});
}

// Hex SHA-256 of the file's bytes, or an empty string when the file cannot be opened; compared
// against the record's stored fingerprint.
QString sha256Doc(const QString& tep) {
    QFile f(tep);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return QString::fromLatin1(h.result().toHex());
}

}  // namespace

// Each test gets a fresh temporary root, store, settings file, fake camera and coordinator.
// Members are destroyed in reverse order, so dp, which refers to kho and caiDat, goes first;
// henGio is declared after dongHo because it is built from its address.
class BoDieuPhoiTest : public ::testing::Test {
protected:
    // The order matters: the disk meter reports 100 GiB so no space threshold fires, the store
    // must open before it is loaded, and the coordinator is built last from the store and
    // settings.
    void SetUp() override {
        ASSERT_TRUE(thuMuc.isValid());
        ASSERT_TRUE(QFileInfo::exists(videoMau()));
        doDungLuong = std::make_shared<DoDungLuongGia>(qint64(100) * 1024 * kMiB);
        kho = std::make_unique<KhoDuLieu>(thuMuc.filePath("goc"), &dongHo, doDungLuong);
        // moKho returns an optional error; no value means the store opened.
        ASSERT_FALSE(kho->moKho().has_value());
        kho->napTatCa(8);
        caiDat = std::make_unique<CaiDat>(thuMuc.filePath("caidat.ini"), std::make_shared<KhoKhoaBoNho>());
        camera.daMoXong();
        // Every stop finishes at once with the sample file and a reported 5 s; tests that need a
        // pending stop pass an empty path and complete it by hand.
        camera.tuHoanTatVoiTep(videoMau(), 5);
        dp = taoDieuPhoi(*kho);
    }

    // Also used to build a coordinator over a different store. The runner reads bomTay when each
    // job is submitted, so a test can switch to queued work partway through.
    std::unique_ptr<BoDieuPhoi> taoDieuPhoi(KhoDuLieu& k) {
        // Background work runs at once, or waits for the test to pump it.
        auto chayNen = [this](std::function<void()> f) {
            if (bomTay)
                viecNen.push_back(std::move(f));
            else
                f();
        };
        // The dependencies are passed by address, so the fixture members must outlive the
        // coordinator built here.
        BoDieuPhoi::PhuThuoc pt{&camera, &tieng, &dongHo, &henGio, chayNen};
        return std::make_unique<BoDieuPhoi>(k, *caiDat, pt);
    }

    // Ten rounds of waiting for journal writes and processing events, so chains of posted results
    // (check, fingerprint, save, journal line, signal) settle before the test looks.
    void xuLySuKien() {
        for (int i = 0; i < 10; ++i) {
            kho->nhatKy().choGhiXong();  // a saved record comes back from the journal's writer
            QCoreApplication::processEvents();
        }
    }
    // The camera path: the fake camera reports a read code, which reaches the coordinator through
    // its signal.
    void doc(const QString& ma) {
        camera.docDuocMa(ma);
        xuLySuKien();
    }
    // The typed path, calling nhapMaTay directly.
    void go(const QString& ma) {
        dp->nhapMaTay(ma);
        xuLySuKien();
    }
    // Steps time in small slices so results handed back to the GUI thread arrive between ticks.
    void tien(std::chrono::milliseconds d) {
        while (d > 0ms) {
            // At most 100 ms per step, e.g. 250 ms advances as 100, 100 and 50, with events pumped
            // after each.
            const auto buoc = std::min(d, std::chrono::milliseconds(100));
            henGio.tien(buoc);
            xuLySuKien();
            d -= buoc;
        }
    }
    // Builds one order with number "#" + id and a single tracking code, then writes it to the
    // store. Passing huy as an empty string still yields a cancelled order, one whose cancel time
    // text is empty.
    void themDon(const QString& id, const QString& maVanDon, std::optional<QString> huy = std::nullopt,
                 std::optional<QString> tenKhach = QStringLiteral("Chị Lan")) {
        DonHang d;
        d.id = id;
        d.orderNumber = QStringLiteral("#") + id;
        d.createdAt = QStringLiteral("2026-12-01T08:00:00Z");
        d.updatedAt = d.createdAt;
        d.customerName = tenKhach;
        d.customerPhone = QStringLiteral("0901234567");
        d.trackings = {MaVanDon{maVanDon, QStringLiteral("GHN")}};
        d.cancelledAt = huy;
        donVaoKho(*kho, d);
    }
    // Reads records from the files on disk, not from the store's in-memory map, so a test sees
    // only what was actually written.
    std::vector<BanGhiVideo> banGhiTrenDia() const { return kho_tren_dia::banGhi(*kho); }
    std::vector<nlohmann::json> nhatKy(const std::string& suKien) const { return kho_tren_dia::suKien(*kho, suKien); }
    // Counts how many times one kind of cue was played since the recorder was last cleared.
    int soTieng(LoaiTieng loai) const {
        return static_cast<int>(std::count(tieng.cacTieng.begin(), tieng.cacTieng.end(), loai));
    }
    // Both accessors map an absent text to an empty string so startsWith and contains checks work
    // without unwrapping.
    QString thongBao() const { return dp->thongBao().value_or(QString()); }
    QString canhBao() const { return dp->canhBao().value_or(QString()); }

    // Runs queued jobs oldest first until the queue is empty, then pumps events. Jobs queued by
    // handlers that run during that final pump stay queued, which is how a test sees the
    // fingerprint job appear only after the check job's result was handled.
    void bomViecNen() {
        while (!viecNen.empty()) {
            auto f = std::move(viecNen.front());
            viecNen.pop_front();
            f();
        }
        xuLySuKien();
    }

    // False runs background work inline; true queues it in viecNen for the test to run.
    bool bomTay = false;
    std::deque<std::function<void()>> viecNen;
    QTemporaryDir thuMuc;
    DongHoGia dongHo;
    // Bound to the fake clock; tests advance it to fire the coordinator's timers.
    HenGioTay henGio{&dongHo};
    CameraGia camera;
    TiengBaoGhiLai tieng;
    std::shared_ptr<DoDungLuongGia> doDungLuong;
    std::unique_ptr<KhoDuLieu> kho;
    std::unique_ptr<CaiDat> caiDat;
    std::unique_ptr<BoDieuPhoi> dp;
};

// ---- the road of one parcel ----

TEST_F(BoDieuPhoiTest, NhanGiuTrongKhungMuoiGiayBatDauMotLanRoiDungVaLuu) {
    themDon("1001", "VD123456");
    std::vector<QString> hook;  // the after-save listener sees the record once it is in the map and journalled
    // The listener stores the id only if, at the moment the signal fires, the record is already in
    // the map and exactly one rec_finish line exists; otherwise it stores an empty string, so the
    // final comparison proves the signal's timing.
    QObject::connect(dp.get(), &BoDieuPhoi::daLuuVideo, [&](const BanGhiVideo& bg) {
        hook.push_back(kho->videoTheoId().contains(bg.id) && nhatKy("rec_finish").size() == 1 ? bg.id : QString());
    });
    // Repeated reads while the code stays in view must neither restart nor stop the recording, so
    // the camera is prepared exactly once.
    for (int i = 0; i < 100; ++i) {  // 10 s in view, read ten times a second
        doc("VD123456");
        tien(100ms);
    }
    ASSERT_EQ(camera.cacLanChuanBi.size(), 1u);
    EXPECT_EQ(dp->trangThai(), BoDieuPhoi::TrangThai::dangQuay);
    EXPECT_EQ(camera.soLanDung, 0);
    // Two seconds without reads exceeds the 1.5 s absence window, so the next read counts as a new
    // arrival; being the code already recording, it stops it.
    tien(2000ms);  // taken away
    doc("VD123456");
    ASSERT_EQ(camera.soLanDung, 1);
    EXPECT_EQ(dp->trangThai(), BoDieuPhoi::TrangThai::nghi);

    // Read back from disk to check every field the coordinator wrote.
    const auto ds = banGhiTrenDia();
    ASSERT_EQ(ds.size(), 1u);
    const BanGhiVideo& bg = ds[0];
    EXPECT_TRUE(bg.id.startsWith("r_")) << bg.id.toStdString();
    EXPECT_EQ(bg.kind, QStringLiteral("pack"));
    EXPECT_EQ(bg.code, "VD123456");
    EXPECT_EQ(bg.orderId, QStringLiteral("1001"));
    EXPECT_EQ(bg.orderNumber, QStringLiteral("#1001"));
    EXPECT_EQ(bg.trackingNumber, QStringLiteral("VD123456"));
    EXPECT_EQ(bg.customerName, QStringLiteral("Chị Lan"));
    EXPECT_EQ(bg.serials, QStringList());
    // The record points at the same path the camera was prepared to write.
    EXPECT_EQ(bg.filePath, camera.cacLanChuanBi[0].duongDan);
    EXPECT_EQ(bg.sha256, sha256Doc(bg.filePath));
    EXPECT_EQ(bg.bytes, QFileInfo(bg.filePath).size());
    EXPECT_EQ(bg.durationSec, 2);  // the file's own length, though the camera reported 5 s between start and stop
    // Not the sample's 320x240, so resolution and camera label come from the camera side rather
    // than from probing the file.
    EXPECT_EQ(bg.resolution, QStringLiteral("1280x720"));
    EXPECT_EQ(bg.cameraLabel, QStringLiteral("Webcam thử"));
    EXPECT_EQ(bg.shopName, QStringLiteral("Shop"));
    EXPECT_EQ(bg.keepForever, false);
    EXPECT_EQ(bg.deleted, false);
    EXPECT_EQ(bg.invalid, false);
    EXPECT_TRUE(kho->videoTheoId().contains(bg.id));
    EXPECT_EQ(hook, std::vector<QString>{bg.id});
    EXPECT_EQ(dp->soDaQuayHomNay(), 1);
    // One cue at the start and one at the save; the hundred repeated reads added none.
    EXPECT_EQ(tieng.cacTieng, (std::vector<LoaiTieng>{LoaiTieng::nhanMa, LoaiTieng::daLuu}));
    EXPECT_EQ(thongBao(), BoDieuPhoi::thongBaoDaLuu(2, bg.bytes));
    EXPECT_FALSE(dp->thongBaoLaLoi());
    EXPECT_TRUE(dp->donHienTaiDaLuu());

    // The start line carries the code, order id, kind and target file before anything was filmed.
    const auto batDau = nhatKy("rec_start");
    ASSERT_EQ(batDau.size(), 1u);
    EXPECT_EQ(batDau[0]["detail"],
              (nlohmann::json{
                  {"code", "VD123456"}, {"orderId", "1001"}, {"kind", "pack"}, {"file", bg.filePath.toStdString()}}));
    const auto xong = nhatKy("rec_finish");
    ASSERT_EQ(xong.size(), 1u);
    // The finish line stores the byte count as a string, not a JSON number.
    EXPECT_EQ(xong[0]["detail"], (nlohmann::json{{"code", "VD123456"},
                                                 {"sha256", bg.sha256.toStdString()},
                                                 {"bytes", std::to_string(bg.bytes)},
                                                 {"kind", "pack"}}));
    // The journal's own consistency check must pass after a start and a finish.
    EXPECT_TRUE(kho->nhatKy().kiemTra().ok);
}

// Codes, stops and the published fields are the GUI thread's: the same calls from a worker stop the program,
// naming the call, instead of racing the recording's state.
TEST_F(BoDieuPhoiTest, GoiTuLuongKhacDungChuongTrinh) {
    // The "threadsafe" style re-runs the test binary for each death check, so the worker thread
    // created below does not interfere with the fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Each entry pairs a call with the function name expected in the abort message.
    const struct {
        const char* noi;
        std::function<void(BoDieuPhoi&)> goi;
    } bang[] = {
        {"BoDieuPhoi::xuLyMaDocDuoc", [](BoDieuPhoi& d) { d.xuLyMaDocDuoc(QStringLiteral("VD1")); }},
        {"BoDieuPhoi::xuLyMaDongGoi", [](BoDieuPhoi& d) { d.xuLyMaDongGoi(QStringLiteral("VD1")); }},
        {"BoDieuPhoi::xuLyMaHangHoan", [](BoDieuPhoi& d) { d.xuLyMaHangHoan(QStringLiteral("VD1")); }},
        {"BoDieuPhoi::nhapMaTay", [](BoDieuPhoi& d) { d.nhapMaTay(QStringLiteral("VD1")); }},
        {"BoDieuPhoi::quayKhongMa", [](BoDieuPhoi& d) { d.quayKhongMa(); }},
        {"BoDieuPhoi::batDauQuay",
         [](BoDieuPhoi& d) { d.batDauQuay(QStringLiteral("VD1"), LoaiVideo::dongGoi, QString()); }},
        {"BoDieuPhoi::ketThucQuay", [](BoDieuPhoi& d) { d.ketThucQuay(); }},
        {"BoDieuPhoi::kiemTraTruocKhiQuay", [](BoDieuPhoi& d) { d.kiemTraTruocKhiQuay(); }},
        {"BoDieuPhoi::kiemTraGioiHan", [](BoDieuPhoi& d) { d.kiemTraGioiHan(); }},
        {"BoDieuPhoi::datCheDo", [](BoDieuPhoi& d) { d.datCheDo(BoDieuPhoi::CheDo::hangHoan); }},
        {"BoDieuPhoi::datThongBao", [](BoDieuPhoi& d) { d.datThongBao(QStringLiteral("x")); }},
        {"BoDieuPhoi::datDonHienTai", [](BoDieuPhoi& d) { d.datDonHienTai(std::nullopt); }},
        {"BoDieuPhoi::datCanhBao", [](BoDieuPhoi& d) { d.datCanhBao(QStringLiteral("x")); }},
        {"BoDieuPhoi::datMaVuaQuet", [](BoDieuPhoi& d) { d.datMaVuaQuet(QStringLiteral("VD1")); }},
    };
    for (const auto& c : bang) {
        // Every call is made from a new std::thread; the coordinator must abort, naming the call,
        // rather than run it. The expected text is used as a regular expression.
        EXPECT_DEATH(std::thread([&] { c.goi(*dp); }).join(),
                     std::string(c.noi) + " was called from a thread it does not belong to")
            << c.noi;
    }
}

// Minutes are not wrapped into hours (3725 s shows as 62:05), and bytes are shown in MiB with one
// decimal, so a single byte still shows as 0.0 MB.
TEST_F(BoDieuPhoiTest, ThongBaoDaLuuTheoMauPhutGiayVaMB) {
    const struct {
        qint64 giay, bytes;
        const char* mongDoi;
    } cac[] = {
        {95, 3'145'728, "Đã lưu 01:35 · 3.0 MB"},
        {5, 1'572'864, "Đã lưu 00:05 · 1.5 MB"},
        {3725, 10 * kMiB, "Đã lưu 62:05 · 10.0 MB"},
        {0, 1, "Đã lưu 00:00 · 0.0 MB"},
    };
    for (const auto& c : cac) EXPECT_EQ(BoDieuPhoi::thongBaoDaLuu(c.giay, c.bytes), QString::fromUtf8(c.mongDoi));
}

// A code that is no synced order is still filmed: its record carries the scanned code and no order field at all,
// and its id, times and file name come from the clock and the engine's result, not from some order.
TEST_F(BoDieuPhoiTest, BanGhiKhongCoDonChiMangMaDaQuet) {
    // The clock starts at 1'714'567'890'123'456 µs, which is 1'714'567'890'123 ms.
    dongHo.datGioThuc(std::chrono::system_clock::time_point(std::chrono::microseconds(1'714'567'890'123'456)));
    go("VD-LA-77");
    ASSERT_EQ(dp->trangThai(), BoDieuPhoi::TrangThai::dangQuay);
    EXPECT_FALSE(dp->donHienTai().has_value());
    // After 4 s the clock reads 1'714'567'894'123 ms, the figure the id must begin with.
    tien(4000ms);
    go("VD-LA-77");
    const auto ds = banGhiTrenDia();
    ASSERT_EQ(ds.size(), 1u);
    const BanGhiVideo& bg = ds[0];
    EXPECT_EQ(bg.code, "VD-LA-77");
    EXPECT_EQ(bg.kind, QStringLiteral("pack"));
    EXPECT_FALSE(bg.orderId.has_value());
    EXPECT_FALSE(bg.orderNumber.has_value());
    EXPECT_FALSE(bg.trackingNumber.has_value());
    EXPECT_FALSE(bg.customerName.has_value());
    EXPECT_FALSE(bg.customerPhone.has_value());
    EXPECT_FALSE(bg.returnInfo.has_value());
    EXPECT_EQ(bg.serials, QStringList());  // present and empty, not missing
    // Saved 4 s after the start: whole milliseconds since 1970, the fraction dropped, then six upper-case hex digits.
    ASSERT_EQ(bg.id.size(), 22) << bg.id.toStdString();
    EXPECT_TRUE(bg.id.startsWith(QStringLiteral("r_1714567894123_"))) << bg.id.toStdString();
    for (const QChar c : bg.id.right(6)) EXPECT_TRUE(c.isDigit() || (c >= u'A' && c <= u'F')) << bg.id.toStdString();
    // The start is whole second 1'714'567'890; the end is five seconds later, matching the 5 s the
    // camera reports in SetUp rather than the 4 s the clock moved.
    EXPECT_EQ(bg.startedAt, QStringLiteral("2024-05-01T12:51:30Z"));
    EXPECT_EQ(bg.endedAt, QStringLiteral("2024-05-01T12:51:35Z"));
    EXPECT_EQ(bg.fileName, QFileInfo(bg.filePath).fileName());
    EXPECT_TRUE(bg.fileName.startsWith(QStringLiteral("VD-LA-77__"))) << bg.fileName.toStdString();
    // With no order the start line still has an orderId key, holding an empty string.
    EXPECT_EQ(nhatKy("rec_start").back()["detail"]["orderId"], "");
}

// ---- presence debounce ----

TEST_F(BoDieuPhoiTest, MaVangMatQuaMotRuoiGiayMoiTinhLai) {
    // Returns mode publishes read codes instead of starting recordings, which lets maVuaQuet show
    // whether a read counted.
    dp->datCheDo(BoDieuPhoi::CheDo::hangHoan);
    const struct {
        std::chrono::milliseconds vang;
        bool tinhLai;
    } cac[] = {{1400ms, false}, {1500ms, false}, {1600ms, true}};
    int i = 0;
    for (const auto& c : cac) {
        SCOPED_TRACE(c.vang.count());
        const QString ma = QStringLiteral("MA%1").arg(++i);
        tieng.cacTieng.clear();
        doc(ma);
        // Cleared so that only a counted second read can publish the code again.
        dp->datMaVuaQuet(std::nullopt);
        // One single jump of the timer with no events in between, so the whole gap counts as
        // absence.
        henGio.tien(c.vang);
        doc(ma);
        EXPECT_EQ(dp->maVuaQuet().has_value(), c.tinhLai);
        // Cues were cleared per case, so one cue means the second read was filtered and two mean
        // it counted.
        EXPECT_EQ(soTieng(LoaiTieng::nhanMa), c.tinhLai ? 2 : 1);
    }
}

TEST_F(BoDieuPhoiTest, CheDoThuMayChiLocHienDien) {
    // In this mode camera reads, typed codes and the no-code button all do nothing: nothing is
    // prepared, no cue plays and no code is published.
    dp->datCheDo(BoDieuPhoi::CheDo::thuMay);
    doc("VD1");
    go("VD2");
    dp->quayKhongMa();
    EXPECT_TRUE(camera.cacLanChuanBi.empty());
    EXPECT_TRUE(tieng.cacTieng.empty());
    EXPECT_FALSE(dp->maVuaQuet().has_value());
}

TEST_F(BoDieuPhoiTest, GoTayCatKhoangTrangVaBoQuaHienDien) {
    // Returns mode so each counted code is visible as a cue without starting a recording.
    dp->datCheDo(BoDieuPhoi::CheDo::hangHoan);
    doc("VD1");
    doc("VD1");  // still in view: ignored
    EXPECT_EQ(soTieng(LoaiTieng::nhanMa), 1);
    // Input that is only whitespace is dropped after trimming: no cue.
    go("   \n");
    EXPECT_EQ(soTieng(LoaiTieng::nhanMa), 1);
    // Cleared so the typed code's publication can be seen.
    dp->datMaVuaQuet(std::nullopt);
    go("  VD1 \n");  // the label in front of the camera, typed: taken at once, trimmed
    EXPECT_EQ(dp->maVuaQuet(), QStringLiteral("VD1"));
    EXPECT_EQ(soTieng(LoaiTieng::nhanMa), 2);
}

// ---- packing mode ----

// However the camera stops sending, the running recording ends at once, with the error cue and the cause on
// screen, and what was filmed is saved with the file's own length, not the time the stop came.
TEST_F(BoDieuPhoiTest, WebcamNgungGuiHinhGiuaChungThiDungNgayVaLuuPhanDaQuay) {
    // The order makes the code a known one, so the start plays no warning.
    themDon("1001", "VD1");
    const QString lyDo[] = {QStringLiteral("Webcam đã ngừng gửi hình: luồng hình đã hết."),
                            QStringLiteral("Webcam không gửi hình nào trong 4 giây (driver treo hoặc dây USB lỏng).")};
    int lan = 0;
    for (const QString& loi : lyDo) {
        SCOPED_TRACE(loi.toStdString());
        // Each round resets the camera to running with no error before starting a new recording.
        camera.datLoiCamera(QString());
        camera.datDangChay(true);
        go("VD1");
        ASSERT_EQ(dp->trangThai(), BoDieuPhoi::TrangThai::dangQuay);
        tieng.cacTieng.clear();
        // Fourteen seconds of wall time pass, yet the saved length must be the file's 2 s.
        tien(14000ms);
        // Setting the error before the running flag drops lets the coordinator report the camera's
        // own cause.
        camera.datLoiCamera(loi);
        camera.datDangChay(false);
        xuLySuKien();
        // The coordinator stops the camera immediately, one stop per round.
        EXPECT_EQ(camera.soLanDung, ++lan);
        EXPECT_EQ(dp->trangThai(), BoDieuPhoi::TrangThai::nghi);
        EXPECT_FALSE(camera.dangGhi());
        // Cues were cleared after the start, so only the error cue plays; the saved cue does not.
        EXPECT_EQ(tieng.cacTieng, std::vector<LoaiTieng>{LoaiTieng::coLoi});
        EXPECT_TRUE(thongBao().startsWith(loi)) << thongBao().toStdString();
        // The notice is the cause followed by the usual saved text, 00:02 from the sample's
        // length.
        EXPECT_TRUE(thongBao().contains(QStringLiteral("Đã lưu 00:02"))) << thongBao().toStdString();
        EXPECT_TRUE(canhBao().startsWith(loi));
        const auto ds = banGhiTrenDia();
        ASSERT_EQ(ds.size(), size_t(lan));
        EXPECT_EQ(ds.back().durationSec, 2);
        EXPECT_EQ(ds.back().invalid, false);
        EXPECT_EQ(nhatKy("rec_finish").size(), size_t(lan));
        // Four seconds keeps the next round's same code clear of the 3-second re-scan guard.
        tien(4000ms);
    }
    // A camera that stops before a single frame reached the file: nothing saved, one error cue, the file's fault.
    camera.datLoiCamera(QString());
    camera.datDangChay(true);
    // From here stops stay pending until the test completes them.
    camera.tuHoanTatVoiTep(QString(), 0);
    go("VD1");
    ASSERT_EQ(dp->trangThai(), BoDieuPhoi::TrangThai::dangQuay);
    tieng.cacTieng.clear();
    camera.datLoiCamera(lyDo[0]);
    camera.datDangChay(false);
    xuLySuKien();
    // The camera stop was requested and is waiting to finish.
    ASSERT_TRUE(camera.coDungDangCho());
    camera.hoanTatKhongFile(QStringLiteral("Không nhận được khung hình nào từ webcam — video rỗng."));
    xuLySuKien();
    EXPECT_EQ(dp->trangThai(), BoDieuPhoi::TrangThai::nghi);
    EXPECT_EQ(tieng.cacTieng, std::vector<LoaiTieng>{LoaiTieng::coLoi});
    // The failed stop added no record, so the count stays at the previous rounds' total.
    EXPECT_EQ(banGhiTrenDia().size(), size_t(lan));
    EXPECT_TRUE(dp->thongBaoLaLoi());
    // The failed stop also called the camera's stop, so the expected stop count rises by one.
    ++lan;
    // A camera that stops while nothing is filmed stops nothing.
    camera.datDangChay(true);
    // Running flag dropping while nothing records must not call stop.
    camera.datDangChay(false);
    xuLySuKien();
    EXPECT_EQ(camera.soLanDung, lan);
}

TEST_F(BoDieuPhoiTest, CungMaTruocThoiLuongToiThieuBiBoQuaKeCaKhiKhungHinhNgungDen) {
    // Minimum length of 3 s: an earlier repeat of the running code is ignored.
    caiDat->setGiayToiThieu(3);
    const struct {
        std::chrono::milliseconds sau;
        bool dung;
    } cac[] = {{2900ms, false}, {3000ms, true}};
    int i = 0;
    for (const auto& c : cac) {
        SCOPED_TRACE(c.sau.count());
        const QString ma = QStringLiteral("VD%1").arg(++i);
        go(ma);
        ASSERT_EQ(dp->trangThai(), BoDieuPhoi::TrangThai::dangQuay);
        tieng.cacTieng.clear();
        const auto thongBaoTruoc = dp->thongBao();
        camera.datGiayDaGhi(0);  // the webcam stopped delivering frames: the engine's count stands still
        tien(c.sau);
        // Lower case still matches the running code, so a repeat that differs only in case counts
        // as the same code.
        go(ma.toLower());
        if (c.dung) {
            EXPECT_EQ(dp->trangThai(), BoDieuPhoi::TrangThai::nghi);
            EXPECT_EQ(soTieng(LoaiTieng::daLuu), 1);
        } else {
            EXPECT_EQ(dp->trangThai(), BoDieuPhoi::TrangThai::dangQuay);
            EXPECT_TRUE(tieng.cacTieng.empty());
            // An early repeat is ignored silently: no cue and the notice is left as it was.
            EXPECT_EQ(dp->thongBao(), thongBaoTruoc);
            // One more second passes the minimum so the recording can be stopped before the next
            // case.
            tien(1000ms);
            go(ma);  // clean up for the next case
        }
    }
}

// After a save, the same code read again within 3 s must not start a new recording; from 3000 ms
// on it does.
TEST_F(BoDieuPhoiTest, MaVuaLuuQuetLaiTrongBaGiayBiBoQua) {
    const struct {
        std::chrono::milliseconds sau;
        bool batDauLai;
    } cac[] = {{2900ms, false}, {3000ms, true}};
    int i = 0;
    for (const auto& c : cac) {
        SCOPED_TRACE(c.sau.count());
        const QString ma = QStringLiteral("VDX%1").arg(++i);
        go(ma);
        // Long enough to stop and save the first recording.
        tien(4000ms);
        go(ma);
        ASSERT_EQ(dp->trangThai(), BoDieuPhoi::TrangThai::nghi);
        const auto soLan = camera.cacLanChuanBi.size();
        tien(c.sau);
        // Lower case again, so the guard compares codes without regard to case.
        go(ma.toLower());
        EXPECT_EQ(camera.cacLanChuanBi.size(), soLan + (c.batDauLai ? 1 : 0));
        if (c.batDauLai) {
            tien(4000ms);
            go(ma);
        }
    }
}

// Two known orders, so one case can scan another order's tracking code while the first records.
TEST_F(BoDieuPhoiTest, MaKhacKhiDangQuayTheoCheDoGhiSerial) {
    themDon("2001", "VD-DON-A");
    themDon("2002", "VD-DON-B");
    const struct {
        const char* ten;
        bool ghiSerial;
        const char* ma;
        bool laSerial;
    } cac[] = {
        {"serial_bat_ma_khong_phai_don", true, "SN-7788", true},
        {"serial_bat_ma_cua_don_khac", true, "VD-DON-B", false},
        {"serial_tat_ma_khong_phai_don", false, "SN-7788", false},
    };
    for (const auto& c : cac) {
        SCOPED_TRACE(c.ten);
        caiDat->setGhiSerial(c.ghiSerial);
        tien(3000ms);  // past the re-scan guard of the previous case
        go("VD-DON-A");
        ASSERT_EQ(dp->trangThai(), BoDieuPhoi::TrangThai::dangQuay);
        const auto soLan = camera.cacLanChuanBi.size();
        tieng.cacTieng.clear();
        go(c.ma);
        // A serial leaves the recording running, plays the normal cue and shows the serial in the
        // notice.
        if (c.laSerial) {
            EXPECT_EQ(dp->serials(), QStringList{"SN-7788"});
            EXPECT_EQ(thongBao(), QStringLiteral("Đã ghi serial: SN-7788"));
            EXPECT_EQ(tieng.cacTieng, std::vector<LoaiTieng>{LoaiTieng::nhanMa});
            EXPECT_EQ(camera.soLanDung, 0);
            tien(3000ms);
            // The same code stops the recording after the 3 s wait, which ends the case.
            go("VD-DON-A");
            // Reset so the next case can expect exactly one stop.
            camera.soLanDung = 0;
            continue;
        }
        // The next parcel: this recording is saved, and the new one starts 120 ms later.
        EXPECT_EQ(camera.soLanDung, 1);
        EXPECT_EQ(camera.cacLanChuanBi.size(), soLan);
        // 119 ms after the switch nothing has started; the next 1 ms reaches the 120 ms pause.
        henGio.tien(119ms);
        xuLySuKien();
        EXPECT_EQ(camera.cacLanChuanBi.size(), soLan);
        // The pause belongs to the handling of this code: a label read meanwhile meets the busy flag.
        EXPECT_TRUE(dp->dangXuLy());
        // A code read during the pause is dropped because the coordinator counts as busy.
        go("VD-CHEN-NGANG");
        EXPECT_EQ(camera.cacLanChuanBi.size(), soLan);
        henGio.tien(1ms);
        xuLySuKien();
        ASSERT_EQ(camera.cacLanChuanBi.size(), soLan + 1);
        // The new recording is for the scanned code, which also becomes the current code.
        EXPECT_EQ(camera.cacLanChuanBi.back().ma, QString::fromUtf8(c.ma));
        EXPECT_EQ(dp->maHienTai(), QString::fromUtf8(c.ma));
        tien(3000ms);
        go(c.ma);
        camera.soLanDung = 0;
    }
    // Five saves: the first case stops VD-DON-A once; the other two each stop VD-DON-A by
    // switching and then stop their own new recording.
    EXPECT_EQ(banGhiTrenDia().size(), 5u);
}

TEST_F(BoDieuPhoiTest, SerialTrungKhacHoaBoQuaImLangVaLuuTheoThuTu) {
    // This code is no order, and with default settings the codes that follow are taken as serials.
    go("VD-1");
    go("SN-A");
    // Differs from the first serial only in case, so it is dropped without a cue.
    go("sn-a");
    go(" SN-B ");
    // Two normal cues, one per accepted serial; the start of the unknown code played the no-order
    // cue, not this one.
    EXPECT_EQ(soTieng(LoaiTieng::nhanMa), 2);
    EXPECT_EQ(thongBao(), QStringLiteral("Đã ghi serial: SN-B"));
    tien(3000ms);
    go("VD-1");
    const auto ds = banGhiTrenDia();
    ASSERT_EQ(ds.size(), 1u);
    // Serials are saved in the order they were accepted.
    EXPECT_EQ(ds[0].serials, (QStringList{"SN-A", "SN-B"}));
    // The list is cleared once the record is saved.
    EXPECT_TRUE(dp->serials().isEmpty());
}

TEST_F(BoDieuPhoiTest, CoBanCuaQuyTrinhDongGoiBoMaDenTrongKhiDangDung) {
    camera.tuHoanTatVoiTep({}, 0);  // the stop stays open until the test completes it
    go("VD-A");
    tien(3000ms);
    go("VD-A");
    // The stop is pending and the coordinator reports busy.
    ASSERT_TRUE(camera.coDungDangCho());
    EXPECT_TRUE(dp->dangXuLy());
    // Dropped while busy, not kept for later: it still has not started after the stop completes.
    go("VD-B");
    EXPECT_EQ(camera.cacLanChuanBi.size(), 1u);
    camera.hoanTatVoiTep(videoMau(), 3);
    xuLySuKien();
    EXPECT_FALSE(dp->dangXuLy());
    EXPECT_EQ(camera.cacLanChuanBi.size(), 1u);
    EXPECT_EQ(banGhiTrenDia().size(), 1u);
}

// A scan while the stop button's stop is still finishing the file must not start the next
// recording, nor put the next parcel's code and order into this one's record.
TEST_F(BoDieuPhoiTest, QuetMaKhiNutDungChuaXongKhongLamLanBanGhi) {
    themDon("3001", "VD-A");
    themDon("3002", "VD-B");
    // Stops stay pending until the test completes them.
    camera.tuHoanTatVoiTep({}, 0);
    go("VD-A");
    camera.themSerial("SN-A");
    go("SN-A");
    tien(4000ms);
    std::optional<BanGhiVideo> traVe;
    // The stop-button path, with a callback that receives the saved record or nothing.
    dp->ketThucQuay([&](std::optional<BanGhiVideo> bg) { traVe = bg; });
    xuLySuKien();
    ASSERT_TRUE(camera.coDungDangCho());
    // Unlike a stop by scanning, this stop does not set the busy flag, so the scan below reaches
    // the coordinator.
    EXPECT_FALSE(dp->dangXuLy());
    go("VD-B");
    // The scan neither starts a recording nor replaces the current code while the stop is pending.
    EXPECT_EQ(camera.cacLanChuanBi.size(), 1u);
    EXPECT_EQ(dp->maHienTai(), "VD-A");
    // A direct start is refused for the same reason.
    EXPECT_FALSE(dp->batDauQuay("VD-C", LoaiVideo::hangHoan, QStringLiteral("HÀNG HOÀN")));
    camera.hoanTatVoiTep(videoMau(), 4);
    xuLySuKien();
    // The callback's record keeps the first parcel's code and order.
    ASSERT_TRUE(traVe.has_value());
    EXPECT_EQ(traVe->code, "VD-A");
    EXPECT_EQ(traVe->orderId, QStringLiteral("3001"));
    const auto ds = banGhiTrenDia();
    ASSERT_EQ(ds.size(), 1u);
    EXPECT_EQ(ds[0].code, "VD-A");
    EXPECT_EQ(ds[0].orderId, QStringLiteral("3001"));
    EXPECT_EQ(camera.cacLanChuanBi.size(), 1u);
    // Once the stop is over the next parcel starts normally.
    tien(3000ms);
    go("VD-B");
    ASSERT_EQ(camera.cacLanChuanBi.size(), 2u);
    EXPECT_EQ(camera.cacLanChuanBi[1].ma, "VD-B");
}

// Each next label starts its parcel while the last one is still saved behind it. Whatever order their checks
// and fingerprints come back in, the records and journal lines are written in the order the parcels stopped,
// each with its own code, and the coordinator counts as busy until the last of them is saved.
TEST_F(BoDieuPhoiTest, GoiLuuPhiaSauGhiTheoThuTuDaDung) {
    // All background work from here waits in viecNen for the test.
    bomTay = true;
    std::vector<BoDieuPhoi::TrangThai> cacTrangThai;
    // Records every published state so the test can count how often idle was shown.
    QObject::connect(dp.get(), &BoDieuPhoi::trangThaiChanged, dp.get(),
                     [&] { cacTrangThai.push_back(dp->trangThai()); });
    const QStringList cacMa{"VD-TT-A", "VD-TT-B", "VD-TT-C"};
    // Each order's id is the code's last letter, so each record's orderId must equal
    // code.right(1).
    for (const QString& ma : cacMa) themDon(ma.right(1), ma);
    for (const QString& ma : cacMa) {
        go(ma);
        tien(200ms);  // the pause between two parcels
        // Each new label stops the previous recording and starts its own, leaving the previous
        // save queued.
        ASSERT_EQ(dp->maHienTai(), ma);
        ASSERT_EQ(dp->trangThai(), BoDieuPhoi::TrangThai::dangQuay) << ma.toStdString();
    }
    EXPECT_EQ(camera.cacLanChuanBi.size(), 3u);
    EXPECT_TRUE(banGhiTrenDia().empty()) << "a parcel waited for the last one's save";
    std::optional<BanGhiVideo> cuoi;
    // Stops the last parcel, with a callback for its record.
    dp->ketThucQuay([&](std::optional<BanGhiVideo> bg) { cuoi = bg; });
    xuLySuKien();
    // The newest work first: the last parcel's check and fingerprint come back before the first's.
    while (!viecNen.empty()) {
        // Taking from the back runs the newest queued job first, the reverse of submission order.
        auto f = std::move(viecNen.back());
        viecNen.pop_back();
        f();
        xuLySuKien();
        // Until the last record is delivered, the published state never shows idle.
        if (!cuoi) EXPECT_NE(dp->trangThai(), BoDieuPhoi::TrangThai::nghi);
    }
    ASSERT_TRUE(cuoi.has_value());
    EXPECT_EQ(cuoi->code, "VD-TT-C");
    QStringList maBanGhi, maXong, maBatDau;
    for (const BanGhiVideo& bg : banGhiTrenDia()) {
        maBanGhi << bg.code;
        EXPECT_EQ(bg.orderId, bg.code.right(1));
    }
    for (const auto& d : nhatKy("rec_finish")) maXong << QString::fromStdString(d["detail"]["code"]);
    for (const auto& d : nhatKy("rec_start")) maBatDau << QString::fromStdString(d["detail"]["code"]);
    // Records, finish lines and start lines all appear in the order the parcels stopped, not in
    // the order jobs completed.
    EXPECT_EQ(maBanGhi, cacMa);
    EXPECT_EQ(maXong, cacMa);
    EXPECT_EQ(maBatDau, cacMa);
    ASSERT_FALSE(cacTrangThai.empty());
    EXPECT_EQ(cacTrangThai.back(), BoDieuPhoi::TrangThai::nghi);
    // Idle is shown exactly once, after the final save.
    EXPECT_EQ(std::count(cacTrangThai.begin(), cacTrangThai.end(), BoDieuPhoi::TrangThai::nghi), 1)
        << "shown idle while a parcel was still being saved";
    EXPECT_TRUE(kho->nhatKy().kiemTra().ok);
    // The journal scan used at startup finds no recording left looking unfinished.
    EXPECT_TRUE(NhanVideoDoDang::timTrongNhatKy(kho->nhatKy()).isEmpty());
}

TEST_F(BoDieuPhoiTest, HaiLanDungMotBanGhiLuuMotLan) {
    // Stops stay pending until completed by hand.
    camera.tuHoanTatVoiTep({}, 0);
    camera.datTatCoGhiTre(true);
    go("VD-A");
    tien(4000ms);
    std::vector<std::optional<BanGhiVideo>> traVe;
    dp->ketThucQuay([&](std::optional<BanGhiVideo> bg) { traVe.push_back(bg); });
    // A second stop while the first is pending joins it rather than stopping the camera again.
    dp->ketThucQuay([&](std::optional<BanGhiVideo> bg) { traVe.push_back(bg); });
    // A limit check during the pending stop adds no stop either.
    dp->kiemTraGioiHan();
    xuLySuKien();
    camera.hoanTatVoiTep(videoMau(), 4);
    xuLySuKien();
    EXPECT_EQ(camera.soLanDung, 1);
    // Both callbacks receive the same record, and only one record, finish line and saved cue are
    // produced.
    ASSERT_EQ(traVe.size(), 2u);
    ASSERT_TRUE(traVe[0] && traVe[1]);
    EXPECT_EQ(traVe[0]->id, traVe[1]->id);
    EXPECT_EQ(banGhiTrenDia().size(), 1u);
    EXPECT_EQ(nhatKy("rec_finish").size(), 1u);
    EXPECT_EQ(soTieng(LoaiTieng::daLuu), 1);
}

TEST_F(BoDieuPhoiTest, QuayKhongMaDatMaTheoGioDiaPhuong) {
    // 2024-05-01 14:03:59 in Ho Chi Minh City is 07:03:59 UTC.
    dongHo.datGioThuc(std::chrono::system_clock::time_point(std::chrono::seconds(1714547039)));
    dp->datCheDo(BoDieuPhoi::CheDo::hangHoan);
    // Returns mode refuses recording without a code.
    dp->quayKhongMa();
    EXPECT_TRUE(camera.cacLanChuanBi.empty());
    dp->datCheDo(BoDieuPhoi::CheDo::dongGoi);
    // Packing mode starts one, named "TAY-" followed by the local date and time joined with
    // hyphens and an underscore.
    dp->quayKhongMa();
    ASSERT_EQ(camera.cacLanChuanBi.size(), 1u);
    EXPECT_EQ(camera.cacLanChuanBi[0].ma, "TAY-2024-05-01_14-03-59");
    EXPECT_FALSE(dp->donHienTai().has_value());
    dp->quayKhongMa();  // while recording: nothing
    EXPECT_EQ(camera.cacLanChuanBi.size(), 1u);
}

// ---- start ----

TEST_F(BoDieuPhoiTest, TiengVaCanhBaoKhiBatDauTheoDon) {
    // The order source set here appears in the cancelled-order warning.
    caiDat->setNguonDon("sapo");
    themDon("4001", "VD-CO");
    themDon("4002", "VD-HUY", QString());  // cancelled, with an empty time text
    const QString huy = QStringLiteral("Đơn này đã bị HUỶ trên Sapo. Kiểm tra lại trước khi gửi đi.");
    const QString chuaCo =
        QStringLiteral("Mã này chưa có trong dữ liệu đã đồng bộ. Vẫn quay bình thường, gắn đơn sau.");
    // In packing mode a known order plays the normal cue, an unknown code the no-order cue with a
    // warning, and a cancelled order its own cue and warning; in returns mode every code plays the
    // normal cue with no warning.
    const struct {
        const char* ma;
        LoaiVideo loai;
        LoaiTieng tieng;
        std::optional<QString> canhBao;
    } cac[] = {
        {"VD-CO", LoaiVideo::dongGoi, LoaiTieng::nhanMa, std::nullopt},
        {"VD-LA", LoaiVideo::dongGoi, LoaiTieng::khongCoDon, chuaCo},
        {"VD-HUY", LoaiVideo::dongGoi, LoaiTieng::donDaHuy, huy},
        {"VD-LA", LoaiVideo::hangHoan, LoaiTieng::nhanMa, std::nullopt},
        {"VD-HUY", LoaiVideo::hangHoan, LoaiTieng::nhanMa, std::nullopt},
    };
    for (const auto& c : cac) {
        SCOPED_TRACE(std::string(c.ma) + (c.loai == LoaiVideo::hangHoan ? " return" : " pack"));
        tieng.cacTieng.clear();
        // Returns recordings pass a label prefix; packing ones pass an empty prefix.
        ASSERT_TRUE(dp->batDauQuay(QString::fromUtf8(c.ma), c.loai,
                                   c.loai == LoaiVideo::hangHoan ? QStringLiteral("HÀNG HOÀN") : QString()));
        EXPECT_EQ(tieng.cacTieng, std::vector<LoaiTieng>{c.tieng});
        EXPECT_EQ(dp->canhBao(), c.canhBao);
        const auto& lan = camera.cacLanChuanBi.back();
        EXPECT_EQ(lan.loai, c.loai);
        EXPECT_EQ(lan.tienToNhan, c.loai == LoaiVideo::hangHoan ? QStringLiteral("HÀNG HOÀN") : QString());
        EXPECT_EQ(lan.bitrateKbps, 1500);
        // Only returns files go into paths containing "/HOAN__".
        EXPECT_EQ(lan.duongDan.contains("/HOAN__"), c.loai == LoaiVideo::hangHoan);
        const auto j = nhatKy("rec_start").back();
        // The journal names the kind "return" or "pack".
        EXPECT_EQ(j["detail"]["kind"], c.loai == LoaiVideo::hangHoan ? "return" : "pack");
        // One second, then stop, so the next case starts from idle.
        tien(1000ms);
        dp->ketThucQuay();
        xuLySuKien();
    }
    // The second start, the unknown code, logged an empty order id.
    EXPECT_EQ(nhatKy("rec_start")[1]["detail"]["orderId"], "");
}

TEST_F(BoDieuPhoiTest, TuChoiBatDauKhiCameraChuaMoVanGiuMaVaDon) {
    themDon("5001", "VD-5");
    // The camera is not running, so the start must be refused.
    camera.datDangChay(false);
    go("VD-5");
    EXPECT_TRUE(camera.cacLanChuanBi.empty());
    EXPECT_EQ(tieng.cacTieng, std::vector<LoaiTieng>{LoaiTieng::coLoi});
    EXPECT_EQ(thongBao(), QStringLiteral("Không bắt đầu quay được: Camera chưa mở. Vào Cài đặt chọn lại webcam."));
    // A refused start still keeps the scanned code and its order as current, marked as not saved.
    EXPECT_EQ(dp->maHienTai(), "VD-5");
    ASSERT_TRUE(dp->donHienTai().has_value());
    EXPECT_EQ(dp->donHienTai()->id, "5001");
    EXPECT_FALSE(dp->donHienTaiDaLuu());
    EXPECT_TRUE(dp->thongBaoLaLoi());
    // Nothing was logged for a start that never happened.
    EXPECT_TRUE(nhatKy("rec_start").empty());
    camera.datDangChay(true);
    go("VD-5");
    ASSERT_EQ(camera.cacLanChuanBi.size(), 1u);
    // A second start while one is recording is refused with its own reason and leaves the current
    // code unchanged.
    EXPECT_FALSE(dp->batDauQuay("VD-6", LoaiVideo::dongGoi, QString()));
    EXPECT_EQ(thongBao(), QStringLiteral("Không bắt đầu quay được: Đang quay rồi."));
    EXPECT_EQ(dp->maHienTai(), "VD-5");
}

TEST_F(BoDieuPhoiTest, DaiCanhBaoODiaVaNguongChoQuay) {
    const QString rat = QStringLiteral("Ổ đĩa chỉ còn 499 MB — không quay được nữa.");
    // Under 500 MB no recording may start; under 5000 MB a warning shows; at 5000 MB and above
    // none.
    const struct {
        qint64 mb;
        bool quayDuoc;
        std::optional<QString> canhBao;
    } cac[] = {
        {499, false, rat},
        {500, true, QStringLiteral("Ổ đĩa còn 500 MB — sắp hết chỗ.")},
        {4999, true, QStringLiteral("Ổ đĩa còn 4999 MB — sắp hết chỗ.")},
        {5000, true, std::nullopt},
    };
    // Before any measurement there is no figure.
    EXPECT_FALSE(dp->mbConTrong().has_value());
    for (const auto& c : cac) {
        SCOPED_TRACE(c.mb);
        // For 499 this reports 499 × 1'048'576 + 1'048'575 bytes, still shown as 499 MB because
        // the remainder is dropped.
        doDungLuong->dat(c.mb * kMiB + kMiB - 1);  // whole MiB, the remainder dropped
        // The measurement result arrives by posted event, hence the pump that follows.
        dp->doDungLuongTrong();
        xuLySuKien();
        EXPECT_EQ(dp->mbConTrong(), c.mb);
        EXPECT_EQ(dp->canhBaoOCung(), c.canhBao);
        tieng.cacTieng.clear();
        const auto soLan = camera.cacLanChuanBi.size();
        // Each case scans a different code, so the re-scan guard never applies.
        go(QStringLiteral("VD-%1").arg(c.mb));
        EXPECT_EQ(camera.cacLanChuanBi.size(), soLan + (c.quayDuoc ? 1 : 0));
        if (!c.quayDuoc) {
            EXPECT_EQ(tieng.cacTieng, std::vector<LoaiTieng>{LoaiTieng::coLoi});
            EXPECT_EQ(thongBao(),
                      QStringLiteral("Ổ đĩa chỉ còn 499 MB. Dọn bớt video cũ, đổi thư mục lưu, hoặc giảm số "
                                     "ngày giữ video trong Cài đặt."));
            continue;
        }
        tien(1000ms);
        dp->ketThucQuay();
        xuLySuKien();
    }
    // A failed measurement clears the disk warning.
    doDungLuong->dat(std::nullopt);
    dp->doDungLuongTrong();
    xuLySuKien();
    EXPECT_FALSE(dp->canhBaoOCung().has_value());
}

TEST_F(BoDieuPhoiTest, ThuMucDuLieuKhongGhiDuocThiKhongQuay) {
    // A plain file created here makes the store path below impossible to create.
    QFile chan(thuMuc.filePath("tep-thuong"));
    ASSERT_TRUE(chan.open(QIODevice::WriteOnly));
    chan.close();
    // The store's root lies under a regular file, so the data folder cannot be written.
    KhoDuLieu hong(thuMuc.filePath("tep-thuong/goc"), &dongHo, doDungLuong);
    auto dpHong = taoDieuPhoi(hong);
    // The pre-recording check fails, sets the disk warning and an error notice with the reason in
    // parentheses, and plays the error cue.
    EXPECT_FALSE(dpHong->kiemTraTruocKhiQuay());
    EXPECT_EQ(dpHong->canhBaoOCung(), QStringLiteral("Thư mục dữ liệu không ghi được."));
    const QString tb = dpHong->thongBao().value_or(QString());
    EXPECT_TRUE(tb.startsWith(QStringLiteral("Không ghi được vào thư mục dữ liệu ("))) << tb.toStdString();
    EXPECT_TRUE(tb.endsWith(QStringLiteral("). Vào Cài đặt chọn lại thư mục lưu trước khi quay."))) << tb.toStdString();
    EXPECT_EQ(tieng.cacTieng, std::vector<LoaiTieng>{LoaiTieng::coLoi});
    // A start is refused as well, and the camera is never prepared.
    EXPECT_FALSE(dpHong->batDauQuay("VD-1", LoaiVideo::dongGoi, QString()));
    EXPECT_TRUE(camera.cacLanChuanBi.empty());
}

// Closing with a recording running: it is stopped and saved, labels meanwhile are answered with the error cue and
// start nothing, and the close is told whether every video was saved. One that was not keeps the window up with its
// error, and the desk takes labels again.
TEST_F(BoDieuPhoiTest, DongSauKhiLuuTraLoiMaQuetVaBaoVideoKhongLuuDuoc) {
    // Runs once with a save that succeeds and once with one that fails.
    for (const bool luuDuoc : {true, false}) {
        SCOPED_TRACE(luuDuoc ? "saved" : "not saved");
        // The stop stays pending, so the close must wait for it.
        camera.tuHoanTatVoiTep({}, 0);
        tieng.cacTieng.clear();
        go(QStringLiteral("VD-DONG"));
        ASSERT_EQ(dp->trangThai(), BoDieuPhoi::TrangThai::dangQuay);
        std::optional<bool> daLuuHet;
        // Asks the coordinator to close once everything is saved; the callback receives whether
        // all videos were saved.
        dp->dongSauKhiLuu([&](bool ok) { daLuuHet = ok; });
        xuLySuKien();
        // One video is waiting, which the notice reports.
        EXPECT_EQ(dp->soVideoChoDong(), 1);
        EXPECT_EQ(thongBao(), BoDieuPhoi::kDangLuuDeDong.arg(1));
        // During the close both a label and the no-code button are answered with the error cue and
        // start nothing.
        go(QStringLiteral("VD-KHAC"));
        dp->quayKhongMa();
        EXPECT_EQ(thongBao(), BoDieuPhoi::kDangDongKhongQuay.arg(QStringLiteral("—")));
        // Two error cues, one for the label and one for the button.
        EXPECT_EQ(soTieng(LoaiTieng::coLoi), 2);
        EXPECT_EQ(camera.cacLanChuanBi.back().ma, QStringLiteral("VD-DONG"));
        ASSERT_FALSE(daLuuHet.has_value());

        if (luuDuoc)
            camera.hoanTatVoiTep(videoMau(), 3);
        else
            camera.hoanTatKhongFile(QStringLiteral("Lỗi ổ đĩa: ổ đĩa đã đầy."));
        xuLySuKien();
        // The callback fires only once the save finishes, with its outcome.
        ASSERT_EQ(daLuuHet, luuDuoc);
        // The pending close is cleared either way.
        EXPECT_EQ(dp->soVideoChoDong(), std::nullopt);
        if (!luuDuoc) {
            EXPECT_EQ(thongBao(), QStringLiteral("Lỗi ổ đĩa: ổ đĩa đã đầy."));
            // A failed save leaves its error on screen as an error notice.
            EXPECT_TRUE(dp->thongBaoLaLoi());
        }
        // Not closing any more: the next label is filmed.
        const auto soLan = camera.cacLanChuanBi.size();
        go(luuDuoc ? QStringLiteral("VD-SAU-1") : QStringLiteral("VD-SAU-2"));
        EXPECT_EQ(camera.cacLanChuanBi.size(), soLan + 1) << thongBao().toStdString();
        // Stops complete at once again so the cleanup stop finishes.
        camera.tuHoanTatVoiTep(videoMau(), 3);
        dp->ketThucQuay();
        xuLySuKien();
    }
}

// ---- watchdog ----

TEST_F(BoDieuPhoiTest, CanhGacDungKhiVuotThoiLuongToiDaGapBaChoHangHoan) {
    // Packing limit of 10 s; returns recordings get three times that, 30 s.
    caiDat->setGiayToiDa(10);
    camera.tuHoanTatVoiTep({}, 0);
    const struct {
        LoaiVideo loai;
        int gioiHan;
    } cac[] = {{LoaiVideo::dongGoi, 10}, {LoaiVideo::hangHoan, 30}};
    for (const auto& c : cac) {
        SCOPED_TRACE(c.gioiHan);
        camera.soLanDung = 0;
        dp->datCheDo(c.loai == LoaiVideo::hangHoan ? BoDieuPhoi::CheDo::hangHoan : BoDieuPhoi::CheDo::dongGoi);
        ASSERT_TRUE(dp->batDauQuay("VD-DAI", c.loai, QString()));
        camera.datGiayDaGhi(0);  // no frames: only our own clock moves
        // Half a second past the limit nothing has stopped; by one second past it the watchdog has
        // stopped the camera.
        tien(std::chrono::seconds(c.gioiHan) + 500ms);
        EXPECT_EQ(camera.soLanDung, 0);
        tien(500ms);
        EXPECT_EQ(camera.soLanDung, 1);
        EXPECT_EQ(thongBao(), QStringLiteral("Đã quay quá %1 giây, tự động dừng.").arg(c.gioiHan));
        // Completes the watchdog's stop with a file so the save notice replaces the watchdog's.
        camera.hoanTatVoiTep(videoMau(), c.gioiHan + 1);
        xuLySuKien();
        EXPECT_TRUE(thongBao().startsWith(QStringLiteral("Đã lưu "))) << thongBao().toStdString();
        // No timer is left pending once the recording is saved.
        EXPECT_EQ(henGio.soDangCho(), 0);
    }
}

TEST_F(BoDieuPhoiTest, CanhGacDungKhiODiaConDuoiBaTram) {
    const struct {
        qint64 mb;
        bool dung;
    } cac[] = {{299, true}, {300, false}};
    // 299 MB stops the recording; 300 MB does not.
    for (const auto& c : cac) {
        SCOPED_TRACE(c.mb);
        camera.soLanDung = 0;
        tieng.cacTieng.clear();
        // Plenty of space before the start, so the start itself is allowed.
        doDungLuong->dat(qint64(100) * 1024 * kMiB);
        dp->doDungLuongTrong();  // the start reads the previous measurement
        xuLySuKien();
        go(QStringLiteral("VD-OD%1").arg(c.mb));
        ASSERT_EQ(dp->trangThai(), BoDieuPhoi::TrangThai::dangQuay);
        // Space drops while recording; the watchdog sees it only at its next measurement.
        doDungLuong->dat(c.mb * kMiB);
        // The first tick measures (the previous figure is still fine); the next measurement is 5 s later.
        tien(5900ms);
        EXPECT_EQ(camera.soLanDung, 0);
        tien(100ms);
        EXPECT_EQ(camera.soLanDung, c.dung ? 1 : 0);
        if (c.dung) {
            const QString vb = QStringLiteral("Ổ đĩa chỉ còn 299 MB — tự dừng quay để file không hỏng dở.");
            EXPECT_EQ(canhBao(), vb);
            // The unknown code's no-order cue at the start, the error cue for the stop, then the
            // saved cue.
            EXPECT_EQ(tieng.cacTieng,
                      (std::vector<LoaiTieng>{LoaiTieng::khongCoDon, LoaiTieng::coLoi, LoaiTieng::daLuu}));
        } else {
            // The 300 MB case is stopped by hand to leave the coordinator idle.
            dp->ketThucQuay();
            xuLySuKien();
        }
    }
}

// ---- stop failures ----

TEST_F(BoDieuPhoiTest, DungKhongCoFileBaoLoiCuaCamera) {
    // Stops stay pending so each can be completed without a file.
    camera.tuHoanTatVoiTep({}, 0);
    const struct {
        std::optional<QString> loi;
    } cac[] = {{QStringLiteral("Không nhận được khung hình nào từ webcam — video rỗng.")}, {std::nullopt}};
    for (const auto& c : cac) {
        go("VD-LOI");
        tien(4000ms);
        tieng.cacTieng.clear();
        dp->datThongBao(std::nullopt);
        // The nested optional separates "callback never called" from "called with no record".
        std::optional<std::optional<BanGhiVideo>> traVe;
        dp->ketThucQuay([&](std::optional<BanGhiVideo> bg) { traVe = bg; });
        camera.datLoiCamera(QString());
        // Completes the stop with no file, with or without the camera's error text.
        camera.hoanTatKhongFile(c.loi);
        xuLySuKien();
        ASSERT_TRUE(traVe.has_value());
        EXPECT_FALSE(traVe->has_value());
        // The notice is the camera's error, or stays empty when there is none.
        EXPECT_EQ(dp->thongBao(), c.loi);
        // The error cue plays only when there is an error text.
        EXPECT_EQ(tieng.cacTieng, c.loi ? std::vector<LoaiTieng>{LoaiTieng::coLoi} : std::vector<LoaiTieng>{});
        // A failed stop does not arm the re-scan guard: the same label may start again at once.
        const auto soLan = camera.cacLanChuanBi.size();
        go("VD-LOI");
        EXPECT_EQ(camera.cacLanChuanBi.size(), soLan + 1) << thongBao().toStdString();
        dp->ketThucQuay();
        // Cleanup: the second recording also ends without a file.
        camera.hoanTatKhongFile(std::nullopt);
        xuLySuKien();
    }
    // No record was ever written.
    EXPECT_TRUE(banGhiTrenDia().empty());
}

TEST_F(BoDieuPhoiTest, DungKhiKhongQuayChiNhacLaiLoiConDo) {
    std::optional<std::optional<BanGhiVideo>> traVe;
    // Stopping while idle answers at once with no record and no cue.
    dp->ketThucQuay([&](std::optional<BanGhiVideo> bg) { traVe = bg; });
    ASSERT_TRUE(traVe.has_value());
    EXPECT_FALSE(traVe->has_value());
    EXPECT_TRUE(tieng.cacTieng.empty());
    // With a camera error still present, a stop while idle repeats it as the warning with the
    // error cue.
    camera.datLoiCamera(QStringLiteral("Không tìm thấy webcam nào."));
    dp->ketThucQuay();
    EXPECT_EQ(tieng.cacTieng, std::vector<LoaiTieng>{LoaiTieng::coLoi});
    EXPECT_EQ(canhBao(), QStringLiteral("Không tìm thấy webcam nào."));
}

TEST_F(BoDieuPhoiTest, FileKhongXemDuocGhiRecHongVaGiuFile) {
    // The stop finishes with the audio-only file, which has no picture stream.
    camera.tuHoanTatVoiTep(tiengMau(), 2);
    go("VD-HONG");
    tien(4000ms);
    tieng.cacTieng.clear();
    go("VD-HONG");
    EXPECT_EQ(tieng.cacTieng, std::vector<LoaiTieng>{LoaiTieng::coLoi});
    const QString vb = QStringLiteral(
        "Video vừa quay KHÔNG mở được (file không có luồng hình). Đơn này chưa có bằng chứng — quay lại ngay.");
    EXPECT_EQ(thongBao(), vb);
    EXPECT_EQ(canhBao(), vb);
    // The bad file gets a rec_hong journal line with code, reason and path, instead of a record.
    const auto hong = nhatKy("rec_hong");
    ASSERT_EQ(hong.size(), 1u);
    const QString tep = camera.cacLanChuanBi[0].duongDan;
    EXPECT_EQ(hong[0]["detail"],
              (nlohmann::json{{"code", "VD-HONG"}, {"vi", "file không có luồng hình"}, {"file", tep.toStdString()}}));
    // The file itself is kept on disk.
    EXPECT_TRUE(QFile::exists(tep));
    EXPECT_TRUE(banGhiTrenDia().empty());
    EXPECT_TRUE(kho->nhatKy().kiemTra().ok);
}

// The check passed, then the disk lost the file's content before the fingerprint was taken.
TEST_F(BoDieuPhoiTest, FileRongKhiLayVanTayThiKhongLuu) {
    go("VD-RONG");
    // A serial, to check that it survives the failed save.
    go("SN-R");
    tien(4000ms);
    // From here background work is queued so the file can be emptied between the check and the
    // fingerprint.
    bomTay = true;
    tieng.cacTieng.clear();
    go("VD-RONG");
    ASSERT_EQ(viecNen.size(), 1u);  // the video check
    bomViecNen();
    ASSERT_EQ(viecNen.size(), 1u);  // then the fingerprint, only once the check has passed
    const QString tep = camera.cacLanChuanBi[0].duongDan;
    QFile f(tep);
    // Truncated to zero bytes after the check passed.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.close();
    bomViecNen();
    const QString vb = QStringLiteral("Video lưu ra rỗng! Kiểm tra ổ đĩa — đơn này CHƯA có bằng chứng.");
    EXPECT_EQ(thongBao(), vb);
    EXPECT_EQ(canhBao(), vb);
    EXPECT_EQ(tieng.cacTieng, std::vector<LoaiTieng>{LoaiTieng::coLoi});
    EXPECT_TRUE(banGhiTrenDia().empty());
    EXPECT_TRUE(nhatKy("rec_finish").empty());
    // The serial is kept for the next attempt, and the coordinator returns to idle.
    EXPECT_EQ(dp->serials(), QStringList{"SN-R"});
    EXPECT_EQ(dp->trangThai(), BoDieuPhoi::TrangThai::nghi);
}

TEST_F(BoDieuPhoiTest, GhiBanGhiThatBaiGiuFileVaSerial) {
    go("VD-KHO");
    go("SN-9");
    // Replaces the record folder with a plain file so writing the record fails.
    ASSERT_TRUE(QDir(kho->thuMucBanGhiVideo()).removeRecursively());
    QFile chan(kho->thuMucBanGhiVideo());
    ASSERT_TRUE(chan.open(QIODevice::WriteOnly));
    chan.close();
    tien(4000ms);
    tieng.cacTieng.clear();
    go("VD-KHO");
    EXPECT_EQ(tieng.cacTieng, std::vector<LoaiTieng>{LoaiTieng::coLoi});
    const QString tep = camera.cacLanChuanBi[0].duongDan;
    // The notice names the store failure and the video's path so the file can be copied elsewhere.
    EXPECT_TRUE(thongBao().startsWith(QStringLiteral("Quay xong nhưng KHÔNG ghi được bản ghi vào kho dữ liệu: ")));
    EXPECT_TRUE(thongBao().endsWith(QStringLiteral(". File video đang nằm ở ") + tep +
                                    QStringLiteral(" — chép ra nơi khác ngay rồi kiểm tra ổ đĩa.")))
        << thongBao().toStdString();
    EXPECT_EQ(canhBao(), thongBao());
    EXPECT_TRUE(QFile::exists(tep));
    EXPECT_TRUE(kho->videoTheoId().isEmpty());
    EXPECT_TRUE(nhatKy("rec_finish").empty());
    // The serial is kept and today's count does not rise, since nothing was saved.
    EXPECT_EQ(dp->serials(), QStringList{"SN-9"});
    EXPECT_EQ(dp->soDaQuayHomNay(), 0);
}

// close() failing after a good fsync: the record is on disk, so it is published like any other.
TEST_F(BoDieuPhoiTest, DongTepLoiSauFsyncVanCongBoBanGhi) {
    // The month file and the journal exist, so both lines go through an append.
    QFile(kho_tren_dia::tepBanGhiThangNay(*kho, dongHo)).open(QIODevice::WriteOnly);
    // A journal line written before the recording, so the journal file exists.
    kho->nhatKy().ghi(QStringLiteral("app_start"));
    LoiNhapXuatGia::TrongPhamVi tat;
    // Injects a close failure for every file under the store's canonical root plus "/data/".
    LoiNhapXuatGia::loiKhiDongTep(
        (QFileInfo(kho->thuMucGoc()).canonicalFilePath() + QStringLiteral("/data/")).toStdString());
    go("VD-DONG");
    tien(4000ms);
    go("VD-DONG");
    // At least three closes failed: the start line, the record and the finish line.
    EXPECT_GE(LoiNhapXuatGia::soLanDaLoi(), 3) << "rec_start, the record and rec_finish met the fault";
    LoiNhapXuatGia::tatHet();

    const auto ds = banGhiTrenDia();
    ASSERT_EQ(ds.size(), 1u);
    EXPECT_TRUE(kho->videoTheoId().contains(ds[0].id));
    // Despite the failed closes the save is reported and counted like any other.
    EXPECT_EQ(thongBao(), BoDieuPhoi::thongBaoDaLuu(ds[0].durationSec, ds[0].bytes));
    EXPECT_EQ(dp->soDaQuayHomNay(), 1);
    ASSERT_EQ(nhatKy("rec_finish").size(), 1u);
    EXPECT_EQ(nhatKy("rec_finish")[0]["detail"]["sha256"], ds[0].sha256.toStdString());
    kho->nhatKy().ghi(QStringLiteral("sync"));
    // Reopens the same root and reloads, to check what actually reached the disk.
    KhoDuLieu lai(kho->thuMucGoc());
    lai.napTatCa(8);
    const auto kq = lai.nhatKy().kiemTra();
    EXPECT_TRUE(kq.ok) << "broken at " << kq.dongGay.value_or(0);
    // Four journal lines: app_start, rec_start, rec_finish and sync; the record itself is in the
    // month file.
    EXPECT_EQ(kq.soDong, 4);
}

// The power lost while the journal syncs a recording's "rec_start", the writer's file already on disk: the line
// never reached the disk, yet the playable file is taken in at the next start, by its name, and only once.
TEST_F(BoDieuPhoiTest, MatDongBatDauQuayThiVideoVanDuocNhanLaiMotLan) {
    kho->nhatKy().ghi(QStringLiteral("app_start"));
    const QString tepNhatKy = kho->nhatKy().duongDan();
    // The journal's size before the recording, so cutting back to it drops only rec_start.
    const qint64 truoc = QFileInfo(tepNhatKy).size();
    go("VD-MATDONG");
    ASSERT_EQ(dp->trangThai(), BoDieuPhoi::TrangThai::dangQuay);
    ASSERT_EQ(nhatKy("rec_start").size(), 1u);
    // What the writer had on disk when the power went, and the journal as the disk kept it.
    const QString tep = camera.cacLanChuanBi.at(0).duongDan;
    // Puts a playable file at the prepared path, as the writer would have left it.
    ASSERT_TRUE(QFile::copy(videoMau(), tep));
    const QString goc = kho->thuMucGoc();
    // The coordinator is released before the store it refers to.
    dp.reset();
    kho.reset();
    ASSERT_TRUE(QFile::resize(tepNhatKy, truoc));
    // Two starts in a row: the first takes the file in, the second finds it already recorded, and
    // there is still one record.
    for (int lan = 0; lan < 2; ++lan) {
        KhoDuLieu lai(goc, &dongHo, doDungLuong);
        ASSERT_FALSE(lai.moKho().has_value());
        lai.napTatCa(8);
        lai.nhatKy().napVanTayCuoi();
        lai.nhatKy().ghi(QStringLiteral("app_start"));
        // Runs the startup recovery over the reopened store.
        const auto kq = NhanVideoDoDang::chay(lai, dongHo);
        EXPECT_EQ(kq.soKhongDong, lan == 0 ? 1 : 0) << lan;
        // Nothing was kept, found broken or failed in either pass.
        EXPECT_EQ(kq.soGiu + kq.soHong + kq.soLoi, 0) << lan;
        ASSERT_EQ(lai.videoTheoId().size(), 1) << lan;
        EXPECT_EQ(lai.videoTheoId().begin()->filePath, tep);
        EXPECT_EQ(lai.videoTheoId().begin()->code, QStringLiteral("VD-MATDONG"));
        EXPECT_TRUE(lai.nhatKy().kiemTra().ok) << lan;
    }
}

// The folder of a new month file not synced: the record is reported as not saved, and it is not
// left on disk to turn up at the next start as a record that was said to be lost.
TEST_F(BoDieuPhoiTest, DongBoThuMucLoiBaoKhongLuuVaKhongDeLaiDong) {
    LoiNhapXuatGia::TrongPhamVi tat;
    // Injects a failure when the record folder is synced.
    LoiNhapXuatGia::loiKhiDongBoThuMuc(QFileInfo(kho->thuMucBanGhiVideo()).canonicalFilePath().toStdString());
    go("VD-THUMUC");
    tien(4000ms);
    go("VD-THUMUC");
    EXPECT_GE(LoiNhapXuatGia::soLanDaLoi(), 1);
    LoiNhapXuatGia::tatHet();
    // The disk's fault in the desk's words.
    EXPECT_TRUE(thongBao().startsWith(
        QStringLiteral("Quay xong nhưng KHÔNG ghi được bản ghi vào kho dữ liệu. Lỗi ổ đĩa: ổ đĩa báo lỗi đọc ghi")))
        << thongBao().toStdString();
    // The record is neither in the map, nor journalled, nor left in the month file.
    EXPECT_TRUE(kho->videoTheoId().isEmpty());
    EXPECT_TRUE(nhatKy("rec_finish").empty());
    EXPECT_TRUE(banGhiTrenDia().empty());
    EXPECT_TRUE(kho->nhatKy().kiemTra().ok);
}

// ---- returns mode ----

TEST_F(BoDieuPhoiTest, HangHoanQuetMaVaSerialNhanVe) {
    // A known order, so its code can be scanned later during a recording.
    themDon("6001", "VD-HOAN");
    dp->datCheDo(BoDieuPhoi::CheDo::hangHoan);
    go("LA-1");  // no recording: every code is published, even one that is no order
    EXPECT_EQ(dp->maVuaQuet(), QStringLiteral("LA-1"));
    EXPECT_TRUE(camera.cacLanChuanBi.empty());
    // Starts a returns recording directly, with its label prefix.
    ASSERT_TRUE(dp->batDauQuay("VD-HOAN", LoaiVideo::hangHoan, QStringLiteral("HÀNG HOÀN")));
    dp->datMaVuaQuet(std::nullopt);
    tieng.cacTieng.clear();
    go("SN-HOAN-1");
    // Same serial in lower case: dropped silently.
    go("sn-hoan-1");
    EXPECT_EQ(dp->serials(), QStringList{"SN-HOAN-1"});
    // Returns mode uses its own serial notice, and the serial is not published as a scanned code.
    EXPECT_EQ(thongBao(), QStringLiteral("Đã ghi serial nhận về: SN-HOAN-1"));
    EXPECT_FALSE(dp->maVuaQuet().has_value());
    go("VD-HOAN");  // an order's code: published, never a stop
    EXPECT_EQ(dp->maVuaQuet(), QStringLiteral("VD-HOAN"));
    // Two normal cues, one for the serial and one for the order code; the duplicate played none.
    EXPECT_EQ(tieng.cacTieng, (std::vector<LoaiTieng>{LoaiTieng::nhanMa, LoaiTieng::nhanMa}));
    // Still recording: in returns mode no scanned code stops the recording.
    EXPECT_EQ(dp->trangThai(), BoDieuPhoi::TrangThai::dangQuay);
}

// The returns screen learns of every returns record, also one the watchdog stopped.
TEST_F(BoDieuPhoiTest, BanGhiHangHoanDoCanhGacDungVanDuocBao) {
    // Two-second limit, so a returns recording stops at about 6 s, inside the 8 s below.
    caiDat->setGiayToiDa(2);
    std::vector<BanGhiVideo> daBao;
    QObject::connect(dp.get(), &BoDieuPhoi::daLuuVideo, [&](const BanGhiVideo& bg) { daBao.push_back(bg); });
    dp->datCheDo(BoDieuPhoi::CheDo::hangHoan);
    ASSERT_TRUE(dp->batDauQuay("VD-H", LoaiVideo::hangHoan, QStringLiteral("HÀNG HOÀN")));
    tien(8000ms);
    ASSERT_EQ(daBao.size(), 1u);
    EXPECT_EQ(daBao[0].kind, QStringLiteral("return"));
    // The coordinator also keeps the just-saved record for the returns screen.
    ASSERT_TRUE(dp->banGhiVuaLuu().has_value());
    EXPECT_EQ(dp->banGhiVuaLuu()->id, daBao[0].id);
    // Returns records are not counted in today's total, which only the packing path raised.
    EXPECT_EQ(dp->soDaQuayHomNay(), 0);
    EXPECT_TRUE(daBao[0].fileName.startsWith("HOAN__"));
}

// ---- after the save ----

// What the editor of saved records reports lands on the coordinator's lines: a notice alone for a change that
// went through, the warning as well for one that failed.
TEST_F(BoDieuPhoiTest, ThongBaoCuaBoSuaBanGhiHienTrenDongThongBao) {
    // The record editor plays its cues on the same recorder, and hienThongBaoCua routes its
    // reports to the coordinator's notice and warning.
    BoSuaBanGhi sua(*kho, tieng);
    dp->hienThongBaoCua(sua);
    BanGhiVideo bg;
    bg.id = "v1";
    bg.code = "MA-v1";
    bg.filePath = "/tmp/v1.mp4";
    bg.fileName = "v1.mp4";
    bg.startedAt = "2026-12-01T08:00:00Z";
    // The record is written to disk and put into the map, so the editor can find and change it.
    kho->ghiBanGhiVideo(bg);
    kho->datVideo(bg);
    DonHang don;
    don.id = "7001";
    don.customerName = "Anh Minh";
    sua.ganDon("v1", don);
    // A change that succeeds gives only a notice, naming the order's customer, and no warning.
    EXPECT_EQ(thongBao(), QStringLiteral("Đã gắn video vào đơn của Anh Minh."));
    EXPECT_FALSE(dp->canhBao().has_value());

    // The record folder becomes a plain file so the next save fails.
    ASSERT_TRUE(QDir(kho->thuMucBanGhiVideo()).removeRecursively());
    QFile chan(kho->thuMucBanGhiVideo());
    ASSERT_TRUE(chan.open(QIODevice::WriteOnly));
    chan.close();
    EXPECT_FALSE(sua.luuToKhaiHangHoan("v1", KhaiBaoHoan{}));
    EXPECT_TRUE(thongBao().startsWith(QStringLiteral("Không lưu được tờ khai mở kiện: "))) << thongBao().toStdString();
    // A failed change shows the same text as notice and warning.
    EXPECT_EQ(canhBao(), thongBao());
}

// The coordinator the application builds around a real engine and sound player takes the settings' sound
// switch and volume, and follows the switch; the codes the engine reads reach the routing.
TEST_F(BoDieuPhoiTest, CumDieuPhoiNoiCameraVaTiengBaoTheoCaiDat) {
    // Settings are changed before the bundle is built, so it must read them at construction.
    caiDat->setBatTieng(false);
    caiDat->setAmLuong(0.25);
    auto cameraThat = std::make_unique<CameraEngine>();
    auto tiengThat = std::make_unique<TiengBao>(std::make_unique<DauRaAmThanhGia>());
    CameraEngine* cam = cameraThat.get();
    TiengBao* tieng = tiengThat.get();
    // taoQuanh takes ownership of the engine and sound player; the raw pointers kept above stay
    // valid only while the bundle lives.
    const auto cum = CumDieuPhoi::taoQuanh(*kho, *caiDat, std::move(cameraThat), std::move(tiengThat));
    BoDieuPhoi& that = cum->dieuPhoi();
    // The player starts muted at volume 0.25, as the settings say.
    EXPECT_FALSE(tieng->bat());
    EXPECT_FLOAT_EQ(tieng->amLuong(), 0.25f);
    EXPECT_FALSE(cam->dangChay());
    that.datCheDo(BoDieuPhoi::CheDo::hangHoan);
    caiDat->setBatTieng(true);
    // Changing the setting after construction reaches the running player at once.
    EXPECT_TRUE(tieng->bat()) << "the running player follows the switch at once";
    // Emits the engine's read signal by hand; in returns mode the code is published, proving the
    // engine is wired to the coordinator.
    emit cam->daDocDuocMa(QStringLiteral("VD-THAT"));
    xuLySuKien();
    EXPECT_EQ(that.maVuaQuet(), QStringLiteral("VD-THAT"));
    // The real engine was never opened, so a start is refused with the camera-not-open message.
    EXPECT_FALSE(that.batDauQuay("VD-THAT", LoaiVideo::hangHoan, QString()));  // no camera open
    EXPECT_EQ(that.thongBao(), QStringLiteral("Không bắt đầu quay được: Camera chưa mở. Vào Cài đặt chọn lại webcam."));
}
