/*
 * Tests CameraEngine against a fake platform (NenTangCameraGia), a fake video writer steered
 * through a shared BoGhiVideoGia::DieuKhien, and a fake clock (DongHoGia); a few tests use the
 * system clock and a lavfi graph source instead. The fixture registers two fake webcams, builds
 * the engine over them, and offers helpers that open a camera, push timestamped frames, arm a
 * recording and stop it. Every helper ends by sending a synchronous no-op through the engine's
 * capture queue, so each assertion sees the work queued before it. The tests cover format choice,
 * opening failures, published fields and signals, bitrate scaling, serials, recording results and
 * their error texts, which thread may call what, writers made ahead of a recording, barcode
 * reading, and cameras that stop sending.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QThread>
#include <atomic>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "CameraTienIch.h"
#include "common/TemMau.h"
#include "gia/core/BoGhiVideoGia.h"
#include "core/CameraEngine.h"
#include "gia/core/NenTangCameraGia.h"
#include "gia/store/DongHoGia.h"

using namespace std::chrono_literals;
using camera_test::choDen;
using camera_test::khungMau;

namespace {

// The two ints are given as width then height in every table below, and chosen formats are
// compared with these values by equality.
DinhDangCamera dd(const char* ma, int r, int c) {
    return {QString::fromLatin1(ma), r, c};
}

// The path is "/dev/gia-" plus the id, so "usb-a" gives "/dev/gia-usb-a". The formats are moved in
// with their order kept, which matters because chonDinhDang keeps the first of equally near
// formats.
ThietBiCamera thietBi(const QString& id, const QString& ten, QList<DinhDangCamera> ds) {
    ThietBiCamera t;
    t.id = id;
    t.ten = ten;
    t.duongDan = QStringLiteral("/dev/gia-") + id;
    t.dinhDang = std::move(ds);
    return t;
}

class CameraEngineTest : public ::testing::Test {
protected:
    // The device list is set before the engine is built. Webcam A offers each of 1280x720 as YUYV
    // and MJPG, and webcam B has no 1280x720 at all. The reader handler is set to null here;
    // CameraEngineDocMa builds its own engine and leaves it as constructed.
    void SetUp() override {
        nt->datThietBi(
            {thietBi("usb-a", "Webcam A",
                     {dd("YUYV", 640, 480), dd("YUYV", 1280, 720), dd("MJPG", 1280, 720), dd("MJPG", 1920, 1080)}),
             thietBi("usb-b", "Webcam B", {dd("MJPG", 800, 600), dd("MJPG", 1024, 768)})});
        // The engine shares nt and dk with the fixture, so a test can change devices, inject
        // failures and read what the writer received after construction.
        cam = std::make_unique<CameraEngine>(nt, BoGhiVideoGia::taoVoi(dk), dh);
        cam->datNhanKhungDocMa(nullptr);
    }

    // The synchronous no-op returns only after every task queued before it on the capture queue
    // has run. chayHangCho then processes pending events so that results posted back to the test
    // thread have arrived.
    void rao() {
        cam->hangDoi().guiDongBo([] {});
        camera_test::chayHangCho(20);
    }

    // Opens with the requested resolution text and drains both the capture queue and pending
    // events before the caller asserts anything.
    void mo(std::optional<QString> id, const QString& res = QStringLiteral("1280x720")) {
        cam->moCamera(id, res);
        rao();
    }

    // Frame n of a test is stamped t0 + n × 33333 µs, so the third frame (n = 2) lands 66666 µs
    // after t0. The count runs across the whole test, frames sent before a recording included, and
    // the writer pts checks rely on that. Draining after each frame makes the frame fully handled
    // before the next line runs.
    void gui(const QImage& a) {
        nt->guiKhung(a, t0 + soKhung++ * 33333us);
        cam->hangDoi().guiDongBo([] {});
    }
    // Sends n plain grey frames of one size; the size matters to tests that check the published
    // resolution and frames of a size the writer refuses.
    void gui(int n, int rong = 640, int cao = 480) {
        for (int i = 0; i < n; ++i) gui(khungMau(rong, cao, 0xff808080));
    }

    // datTenShop and chuanBiGhi run inside the capture queue because they belong to it; the death
    // test shows datTenShop aborting from the test thread. baoDaBatDauGhi belongs to the test
    // (GUI) thread and is called directly. The start time is the fake wall clock, and the bitrate
    // is in kbit/s, as 1500 reaches the writer as 1500000.
    void batDauGhi(const QString& ma = QStringLiteral("SPX123"), int bitrate = 1500) {
        cam->hangDoi().guiDongBo([&] {
            cam->datTenShop(QStringLiteral("Shop A"));
            cam->chuanBiGhi(dh.gioThuc(), QStringLiteral("/tmp/video-gia.mp4"), bitrate, ma, LoaiVideo::hangHoan);
        });
        cam->baoDaBatDauGhi();
    }

    // dungGhi reports through a callback; this waits for it with choDen and hands back its value,
    // nullopt when no recording or a failed one ended. If the callback never runs, EXPECT_TRUE
    // records the failure and the empty result is returned.
    std::optional<CameraEngine::KetQuaGhi> dung() {
        bool xong = false;
        std::optional<CameraEngine::KetQuaGhi> kq;
        cam->dungGhi([&](std::optional<CameraEngine::KetQuaGhi> r) {
            kq = r;
            xong = true;
        });
        EXPECT_TRUE(choDen([&] { return xong; }));
        return kq;
    }

    // Shared with the engine so tests can change the device list and the next open's failure after
    // construction.
    std::shared_ptr<NenTangCameraGia> nt = std::make_shared<NenTangCameraGia>();
    // The writer's control block: tests set its failure switches and read what it received, under
    // its khoa when other threads may still write it.
    std::shared_ptr<BoGhiVideoGia::DieuKhien> dk = std::make_shared<BoGhiVideoGia::DieuKhien>();
    DongHoGia dh;
    std::unique_ptr<CameraEngine> cam;
    // Base of every frame timestamp sent by gui; fixed at construction.
    std::chrono::steady_clock::time_point t0 = std::chrono::steady_clock::now();
    // Never reset inside a test, so the timestamps keep rising across recordings.
    int soKhung = 0;
};

// The resolution text picks a preset format, or else the format nearest its height on the chosen
// camera.
TEST_F(CameraEngineTest, TheResolutionTextPicksThePresetOrTheNearestFormat) {
    struct Ca {
        const char* id;
        const char* res;
        DinhDangCamera mongDoi;
    };
    // An empty or unparsable text gives the same choice as the default "1280x720". On webcam B,
    // 1280x720 is nearest 768 (48 away, against 120 for 600), and 640x480 is nearest 600 (120
    // away, against 288 for 768).
    const Ca ca[] = {
        {"usb-a", "1920x1080", dd("MJPG", 1920, 1080)},
        {"usb-a", "640x480", dd("YUYV", 640, 480)},
        // MJPEG wins over raw YUYV at the same size
        {"usb-a", "1280x720", dd("MJPG", 1280, 720)},
        {"usb-a", "", dd("MJPG", 1280, 720)},
        {"usb-a", "abc", dd("MJPG", 1280, 720)},
        // no 1280x720 on camera B: the height nearest 720 is 768
        {"usb-b", "1280x720", dd("MJPG", 1024, 768)},
        {"usb-b", "640x480", dd("MJPG", 800, 600)},
    };
    for (const Ca& c : ca) {
        // Each row reopens the camera, and the last entry in the fake's open log holds the format
        // that open used.
        mo(QString::fromLatin1(c.id), QString::fromLatin1(c.res));
        ASSERT_FALSE(nt->cacLanMo().isEmpty());
        EXPECT_EQ(nt->cacLanMo().last().dinhDang, c.mongDoi) << c.id << " " << c.res;
        EXPECT_TRUE(cam->dangChay());
    }
}

// chonDinhDang called directly. At 720, 800x600 and 1000x840 are both 120 away and 1024x768 is 48
// away. At 1080, 768 (312 away) beats 600 (480 away).
TEST(CameraEngineChonDinhDang, NearestHeightAndTheFirstOfEquals) {
    const auto a = dd("MJPG", 800, 600), b = dd("YUYV", 1000, 840), c = dd("MJPG", 1024, 768);
    // The nearest height, 768, wins regardless of list order.
    EXPECT_EQ(CameraEngine::chonDinhDang(thietBi("x", "x", {a, b, c}), 720), c);
    // 600 and 840 are equally near 720, so whichever is listed first wins; these two lines only
    // swap the order.
    EXPECT_EQ(CameraEngine::chonDinhDang(thietBi("x", "x", {a, b}), 720), a);
    EXPECT_EQ(CameraEngine::chonDinhDang(thietBi("x", "x", {b, a}), 720), b);
    EXPECT_EQ(CameraEngine::chonDinhDang(thietBi("x", "x", {a, c}), 1080), c);
    // A device with no formats gives no choice at all.
    EXPECT_FALSE(CameraEngine::chonDinhDang(thietBi("x", "x", {}), 720));
}

// Opening names the camera it used; an unknown id or no id falls back to the first listed device.
TEST_F(CameraEngineTest, OpeningNamesTheCameraAndFallsBackToTheFirst) {
    mo(QStringLiteral("usb-b"));
    EXPECT_EQ(cam->tenCamera(), QStringLiteral("Webcam B"));
    mo(QStringLiteral("khong-con-nua"));
    EXPECT_EQ(cam->tenCamera(), QStringLiteral("Webcam A"));
    mo(std::nullopt);
    EXPECT_EQ(cam->tenCamera(), QStringLiteral("Webcam A"));
    EXPECT_EQ(cam->danhSachThietBi().size(), 2);
    EXPECT_TRUE(cam->loiCamera().isNull());
}

// Failures leave the engine stopped with a user text, and a later good open clears that text.
TEST_F(CameraEngineTest, OpeningFailuresAndTheClearingSuccess) {
    mo(std::nullopt);
    ASSERT_TRUE(cam->dangChay());
    const auto dsTruoc = cam->danhSachThietBi();

    // The platform's message is appended to a fixed prefix.
    nt->datLoiMo(QStringLiteral("Device or resource busy"));
    mo(std::nullopt);
    EXPECT_FALSE(cam->dangChay());
    EXPECT_EQ(cam->loiCamera(), QStringLiteral("Không mở được webcam: Device or resource busy"));

    // An empty but non-null message is replaced with the khongThemDuocOutput text from moTa.
    nt->datLoiMo(QString());
    mo(std::nullopt);
    EXPECT_EQ(cam->loiCamera(), QStringLiteral("Không mở được webcam: Không lấy được luồng hình từ webcam."));

    // nullopt clears the injected failure; an empty device list then gives its own text and keeps
    // the previously published list.
    nt->datLoiMo(std::nullopt);
    nt->datThietBi({});
    mo(std::nullopt);
    EXPECT_EQ(cam->loiCamera(), QStringLiteral("Không tìm thấy webcam nào."));
    EXPECT_FALSE(cam->dangChay());
    EXPECT_EQ(cam->danhSachThietBi(), dsTruoc);  // the list is left as it was

    // Restoring the devices makes the next open succeed and sets loiCamera back to a null string.
    nt->datThietBi(dsTruoc);
    mo(std::nullopt);
    EXPECT_TRUE(cam->dangChay());
    EXPECT_TRUE(cam->loiCamera().isNull());
}

// After two opens, three frames give exactly three preview calls, so the first source is no longer
// feeding frames alongside the second.
TEST_F(CameraEngineTest, ReopeningLeavesOneSourceFeedingTheEngine) {
    mo(std::nullopt);
    mo(std::nullopt);
    int soKhungNhan = 0;
    cam->datNhanKhungXemTruoc([&](const QImage&) { ++soKhungNhan; });
    gui(3);
    EXPECT_EQ(soKhungNhan, 3);
}

TEST_F(CameraEngineTest, RefreshPublishesTheDeviceList) {
    // The spy is attached before lamMoiThietBi, which finishes asynchronously, so the wait can see
    // the one emission.
    QSignalSpy spy(cam.get(), &CameraEngine::danhSachThietBiDoi);
    cam->lamMoiThietBi();
    ASSERT_TRUE(choDen([&] { return spy.count() == 1; }));
    ASSERT_EQ(cam->danhSachThietBi().size(), 2);
    EXPECT_EQ(cam->danhSachThietBi()[1].id, QStringLiteral("usb-b"));
}

// doPhanGiaiDoi fires only when the frame size changes: three 640x480 frames and then two 1280x720
// frames give two emissions.
TEST_F(CameraEngineTest, FrameSizeIsPublishedOncePerChange) {
    mo(std::nullopt);
    QSignalSpy spy(cam.get(), &CameraEngine::doPhanGiaiDoi);
    gui(3, 640, 480);
    gui(2, 1280, 720);
    camera_test::chayHangCho(30);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(cam->doPhanGiai(), QStringLiteral("1280x720"));
}

TEST_F(CameraEngineTest, TheReaderAndPreviewGetTheFrameWithoutTheCaption) {
    mo(std::nullopt);
    QImage docMa, xemTruoc;
    cam->datNhanKhungDocMa([&](const QImage& k) { docMa = k.copy(); });
    cam->datNhanKhungXemTruoc([&](const QImage& k) { xemTruoc = k; });
    // A single all-white frame; the point (30, 700) lies in the bottom-left corner of a 1280x720
    // frame.
    gui(khungMau(1280, 720, 0xffffffff));
    // the caption box's corner area at the bottom-left is darkened in the recorded frame only
    ASSERT_FALSE(docMa.isNull());
    EXPECT_EQ(docMa.pixel(30, 700), 0xffffffffu);
    EXPECT_EQ(xemTruoc.pixel(30, 700), 0xffffffffu);
}

// The error type's five texts are what the packer reads when a camera or a recording cannot start.
TEST(CameraEngineLoiCamera, EachCaseHasItsUserText) {
    using L = CameraEngine::LoiCamera;
    // moTa gives each LoiCamera value its fixed text; the UTF-8 literals are compared as QStrings.
    const std::pair<L, const char*> ca[] = {
        {L::khongThemDuocInput, "Không gắn được webcam vào phiên quay."},
        {L::khongThemDuocOutput, "Không lấy được luồng hình từ webcam."},
        {L::dangGhiRoi, "Đang quay rồi."},
        {L::chuaMoCamera, "Camera chưa mở. Vào Cài đặt chọn lại webcam."},
        {L::khongDungDuocWriter, "Không tạo được file video."},
    };
    for (const auto& [loi, chu] : ca) EXPECT_EQ(CameraEngine::moTa(loi), QString::fromUtf8(chu)) << chu;
}

// The base kbit/s is scaled by frame area relative to 1280x720 and never lowered below it:
// 1920x1080 is 2073600 / 921600 = 2.25 times the area, so 1500 becomes 3375, and 640x480 stays
// 1500.
TEST(CameraEngineBitrate, ScalesWithAreaAndClampsTheBase) {
    struct Ca {
        int base;
        const char* kt;
        int mongDoi;
    };
    // Whitespace, a separator other than 'x', a zero side, three numbers or "inf" all keep the
    // base, but empty pieces between x's are skipped, so "x1920xx1080x" still reads as 1920x1080.
    // The base is clamped to 400..6000 before scaling (−5 at 1080p gives 400 × 2.25 = 900), while
    // the scaled result may pass 6000 (6000 at 3840x2160, nine times the area, gives 54000) and is
    // capped at INT_MAX / 1000.
    const Ca ca[] = {
        {1500, "1920x1080", 3375},
        {1500, "1280x720", 1500},
        {1500, "640x480", 1500},
        {1500, "", 1500},
        {1500, "0x720", 1500},
        {1500, "1920\u00D71080", 1500},
        {1500, "1920x 1080", 1500},
        {1500, "1920 x1080", 1500},
        {1500, "1920x1080 ", 1500},
        {1500, "1920x1080\n", 1500},
        {1500, "1920x1080x3", 1500},
        {1500, "x1920xx1080x", 3375},
        // a damaged stored value stays inside what the settings offer
        {0, "1280x720", 400},
        {-5, "1920x1080", 900},
        {999999, "1280x720", 6000},
        {6000, "3840x2160", 54000},
        {6000, "1e300x1e300", INT_MAX / 1000},
        {1500, "infxinf", 1500},
    };
    for (const Ca& c : ca)
        EXPECT_EQ(CameraEngine::bitrateTheoDoPhanGiai(c.base, QString::fromUtf8(c.kt)), c.mongDoi)
            << c.base << " " << c.kt;
}

// themSerial trims, rejects blank input and any duplicate regardless of case, and keeps the order
// of acceptance. Stopping clears the list even though no camera was opened here.
TEST_F(CameraEngineTest, SerialsAreTrimmedAndUniqueIgnoringCase) {
    batDauGhi();
    EXPECT_TRUE(cam->themSerial(QStringLiteral("  SN-001\n")));
    EXPECT_FALSE(cam->themSerial(QStringLiteral("sn-001")));
    EXPECT_FALSE(cam->themSerial(QStringLiteral("   ")));
    EXPECT_TRUE(cam->themSerial(QStringLiteral("SN-002")));
    const QStringList ds = cam->danhSachSerial();
    EXPECT_EQ(ds, (QStringList{QStringLiteral("SN-001"), QStringLiteral("SN-002")}));
    // serials belong to one recording
    dung();
    EXPECT_TRUE(cam->danhSachSerial().isEmpty());
}

// Only frames the writer accepts are counted. Two frames go before arming, five are appended,
// three are dropped while the writer is not ready, two are refused, and two more are appended,
// giving 7.
TEST_F(CameraEngineTest, ARecordingReturnsItsResultAndCountsOnlyAppendedFrames) {
    mo(std::nullopt);
    gui(2);  // frames before the recording are not written
    batDauGhi();
    QSignalSpy giay(cam.get(), &CameraEngine::giayDaGhiDoi);
    gui(5);
    // Frames dropped while the writer is not ready do not count as refusals.
    dk->chuaSan = true;
    gui(3);  // dropped, not refused
    dk->chuaSan = false;
    dk->tuChoiTiep = 2;
    gui(2);  // refused
    // 9.2 s plus 0.4 s makes 9.6 s after arming: the badge shows 9 while the result rounds to 10,
    // and the start time is the wall clock 9600 ms back.
    dh.tienGiay(9.2);
    gui(2);
    dh.tienGiay(0.4);
    camera_test::chayHangCho(30);
    EXPECT_EQ(cam->giayDaGhi(), 9);
    EXPECT_TRUE(cam->loiCamera().isNull());
    const auto batDau = dh.gioThuc() - std::chrono::milliseconds(9600);
    const auto kq = dung();
    ASSERT_TRUE(kq);
    EXPECT_EQ(kq->khung, 7);
    EXPECT_EQ(kq->giay, 10);  // 9.6 s rounds to 10
    EXPECT_EQ(kq->url, QStringLiteral("/tmp/video-gia.mp4"));
    EXPECT_EQ(kq->batDau, batDau);
    EXPECT_EQ(kq->loai, LoaiVideo::hangHoan);
    EXPECT_FALSE(cam->dangGhi());
    // the writer saw the first recorded frame at 0 and the later ones at their capture offsets
    ASSERT_EQ(dk->ptsDaNhan.size(), 7);
    // The first recorded frame was frame 2 (66666 µs after t0) and is written at 0; each later
    // frame keeps its offset from it.
    EXPECT_EQ(dk->ptsDaNhan[0], 0);
    EXPECT_EQ(dk->ptsDaNhan[1], 33333);
    EXPECT_EQ(dk->kichThuoc, (QList<QSize>{QSize(640, 480)}));
    // One writer at one size, with the 1500 kbit/s base passed on as bits per second.
    EXPECT_EQ(dk->bitrate, (QList<int64_t>{1500000}));
}

// Stepping the wall clock back an hour leaves the badge and the result at the 4 s actually
// advanced.
TEST_F(CameraEngineTest, AWallClockStepBackChangesNeitherBadgeNorLength) {
    mo(std::nullopt);
    batDauGhi();
    gui(1);
    dh.doiGioThuc(-3600s);
    dh.tienGiay(4.0);
    gui(1);
    camera_test::chayHangCho(30);
    EXPECT_EQ(cam->giayDaGhi(), 4);
    const auto kq = dung();
    ASSERT_TRUE(kq);
    EXPECT_EQ(kq->giay, 4);
}

// Refusals are counted over the whole recording: 20 refused, 5 good, then 10 refused make 30 and
// still no error; the next refusal is the 31st.
TEST_F(CameraEngineTest, The31stRefusalIsReportedOnceAndFailsTheRecording) {
    mo(std::nullopt);
    batDauGhi();
    gui(1);
    dk->tuChoiTiep = 20;
    gui(20);
    gui(5);  // good frames do not reset the count
    dk->tuChoiTiep = 10;
    gui(10);
    camera_test::chayHangCho(30);
    // The stream operator prints the unexpected text if an error already appeared.
    EXPECT_TRUE(cam->loiCamera().isNull()) << cam->loiCamera().toStdString();
    dk->tuChoiTiep = 5;
    gui(5);
    camera_test::chayHangCho(30);
    const QString oDia = QStringLiteral(
        "Lỗi ổ đĩa: ổ đĩa đầy hoặc đã bị rút ra. Giải phóng chỗ trống (xoá bớt video cũ hoặc chép ra ổ khác) hoặc "
        "kiểm tra ổ, rồi quay lại.");
    // The message during the recording is shown once and fails the recording.
    EXPECT_EQ(cam->loiCamera(), QStringLiteral("Đang quay thì không ghi được file video. ") + oDia);
    // The stop then returns no result and replaces the message with one naming the incomplete
    // file's path.
    EXPECT_FALSE(dung());
    EXPECT_EQ(cam->loiCamera(), QStringLiteral("File video KHÔNG hoàn tất: ") + oDia +
                                    QStringLiteral(" File dở dang nằm ở /tmp/video-gia.mp4. Đơn này CHƯA có bằng chứng "
                                                   "— quay lại."));
}

// After the writer is sized by two 640x480 frames, each 1280x720 frame is refused, and 31 of them
// reach the failure threshold; only the first two frames reach the writer.
TEST_F(CameraEngineTest, AFrameOfAnotherSizeIsRefusedNotEncoded) {
    mo(std::nullopt);
    batDauGhi();
    gui(2, 640, 480);
    gui(31, 1280, 720);
    camera_test::chayHangCho(30);
    EXPECT_EQ(dk->ptsDaNhan.size(), 2);
    EXPECT_TRUE(cam->loiCamera().startsWith(QStringLiteral("Đang quay thì không ghi được file video.")));
}

// Each row injects one writer failure, records, and checks the text shown during the recording and
// the one left after stopping; a null loiKhiQuay means no text and no signal while recording.
TEST_F(CameraEngineTest, StopOutcomesAndTheirTexts) {
    struct Ca {
        const char* ten;
        std::function<void(BoGhiVideoGia::DieuKhien&)> datLoi;
        int soKhung;
        QString loiKhiQuay;  // shown during the recording (null: nothing)
        QString loiKhiDung;
    };
    // A soKhung of −1 marks the mid-way case: two good frames, then the writer breaks with "No
    // space left on device".
    const QString tep = QStringLiteral("/tmp/video-gia.mp4");
    const Ca ca[] = {
        {"no frame", [](auto&) {}, 0, QString(),
         QStringLiteral("Không nhận được khung hình nào từ webcam — video rỗng.")},
        {"file not created", [](auto& d) { d.khongTaoDuoc = true; }, 3,
         QStringLiteral("Không tạo được file video ở ") + tep,
         QStringLiteral("Không ghi được video: Không tạo được file video ở ") + tep +
             QStringLiteral(". Đơn này CHƯA có bằng chứng.")},
        {"size refused", [](auto& d) { d.tuChoiDauVao = true; }, 3,
         QStringLiteral("Bộ mã hoá H.264 từ chối kích thước 640\u00D7480."),
         QStringLiteral("Không ghi được video: Bộ mã hoá H.264 từ chối kích thước 640\u00D7480. Đơn này CHƯA có bằng "
                        "chứng.")},
        {"start failed", [](auto& d) { d.batDauLoi = QStringLiteral("Permission denied"); }, 3,
         QStringLiteral("Không ghi được file: Permission denied"),
         QStringLiteral("Không ghi được video: Không ghi được file: Permission denied. Đơn này CHƯA có bằng chứng.")},
        {"start failed silently", [](auto& d) { d.batDauLoi = QString(); }, 1,
         QStringLiteral("Không ghi được file: lý do không rõ"),
         QStringLiteral("Không ghi được video: Không ghi được file: lý do không rõ. Đơn này CHƯA có bằng chứng.")},
        {"failed mid-way", [](auto&) {}, -1,
         QStringLiteral("Đang quay thì không ghi được file video. Lỗi ổ đĩa: ổ đĩa đã đầy. Giải phóng chỗ trống (xoá "
                        "bớt video cũ hoặc chép ra ổ khác) hoặc kiểm tra ổ, rồi quay lại."),
         QStringLiteral("Lỗi ổ đĩa: ổ đĩa đã đầy. Giải phóng chỗ trống (xoá bớt video cũ hoặc chép ra ổ khác) hoặc "
                        "kiểm tra ổ, rồi quay lại. Đơn này CHƯA có bằng chứng.")},
        {"finish failed", [](auto& d) { d.hongKhiKetThuc = QStringLiteral("Input/output error"); }, 3, QString(),
         QStringLiteral("File video KHÔNG hoàn tất: Lỗi ổ đĩa: ổ đĩa báo lỗi đọc ghi (ổ hỏng hoặc đã bị rút ra). Giải "
                        "phóng chỗ trống (xoá bớt video cũ hoặc chép ra ổ khác) hoặc kiểm tra ổ, rồi quay lại. File dở "
                        "dang nằm ở ") +
             tep + QStringLiteral(". Đơn này CHƯA có bằng chứng — quay lại.")},
        {"finish failed, not the disk", [](auto& d) { d.hongKhiKetThuc = QStringLiteral("Invalid data found"); }, 3,
         QString(),
         QStringLiteral("File video KHÔNG hoàn tất: Invalid data found. File dở dang nằm ở ") + tep +
             QStringLiteral(". Đơn này CHƯA có bằng chứng — quay lại.")},
    };
    // One camera opening serves every row.
    mo(std::nullopt);
    for (const Ca& c : ca) {
        SCOPED_TRACE(c.ten);
        // datLai resets the fake writer and the previous row's error text is cleared, so each row
        // starts from the same state.
        dk->datLai();
        c.datLoi(*dk);
        cam->datLoiCamera(QString());
        // Created after clearing, so it counts only this row's emissions.
        QSignalSpy spy(cam.get(), &CameraEngine::loiCameraDoi);
        batDauGhi();
        if (c.soKhung >= 0) {
            gui(c.soKhung);
        } else {
            gui(2);
            dk->hongNgay = QStringLiteral("No space left on device");
            gui(3);
        }
        camera_test::chayHangCho(30);
        EXPECT_EQ(cam->loiCamera(), c.loiKhiQuay);
        // the first error is shown once, not again on every frame
        EXPECT_EQ(spy.count(), c.loiKhiQuay.isNull() ? 0 : 1);
        EXPECT_FALSE(dung());
        EXPECT_EQ(cam->loiCamera(), c.loiKhiDung);
    }
}

// Writer creation is retried on later frames: two frames are lost while creation fails, and the
// three after it succeeds are counted.
TEST_F(CameraEngineTest, AWriterThatRecoversAfterAFailedCreationStillSucceeds) {
    mo(std::nullopt);
    dk->khongTaoDuoc = true;
    batDauGhi();
    gui(2);
    dk->khongTaoDuoc = false;
    gui(3);
    const auto kq = dung();
    ASSERT_TRUE(kq);
    EXPECT_EQ(kq->khung, 3);
}

// Stopping with nothing armed returns no result, emits no error and never makes a writer.
TEST_F(CameraEngineTest, StopWithoutARecordingChangesNothing) {
    mo(std::nullopt);
    QSignalSpy spy(cam.get(), &CameraEngine::loiCameraDoi);
    EXPECT_FALSE(dung());
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(dk->soLanTao, 0);
}

// The caption, the writer and discovery belong to the capture queue; the published recording flag and the preview
// to the GUI thread. A call from the other side stops the program, naming the call, before it can race the owner.
TEST_F(CameraEngineTest, ACallFromTheWrongThreadStopsTheProgramNamingIt) {
    // The threadsafe style runs each death case in a freshly started copy of the test binary,
    // which suits a process that already has running threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    mo(std::nullopt);
    const struct {
        const char* noi;
        std::function<void(CameraEngine&)> goi;
    } ca[] = {
        {"CameraEngine::datTenShop", [](CameraEngine& c) { c.datTenShop(QStringLiteral("Shop B")); }},
        {"CameraEngine::datTienToNhan", [](CameraEngine& c) { c.datTienToNhan(QStringLiteral("Hoàn")); }},
        {"CameraEngine::danhSachCamera", [](CameraEngine& c) { c.danhSachCamera(); }},
        {"CameraEngine::baoDaBatDauGhi", [](CameraEngine& c) { c.hangDoi().guiDongBo([&] { c.baoDaBatDauGhi(); }); }},
        {"CameraEngine::batXemTruoc", [](CameraEngine& c) { c.hangDoi().guiDongBo([&] { c.batXemTruoc(); }); }},
        {"CameraEngine::kiemTraKhungDen", [](CameraEngine& c) { c.hangDoi().guiDongBo([&] { c.kiemTraKhungDen(); }); }},
        {"CameraEngine::datKichThuocXem",
         [](CameraEngine& c) { c.hangDoi().guiDongBo([&] { c.datKichThuocXem(QSize(320, 180)); }); }},
        {"CongCameraManHinh::datLoiCamera",
         [](CameraEngine& c) { c.hangDoi().guiDongBo([&] { c.datLoiCamera(QStringLiteral("x")); }); }},
        {"CameraEngine::dungGhi",
         [](CameraEngine& c) {
             // dungGhi is called from a plain thread that is neither side.
             std::thread t([&] { c.dungGhi({}); });
             t.join();
         }},
    };
    for (const auto& c : ca)
        EXPECT_DEATH(c.goi(*cam), std::string(c.noi) + " was called from a thread it does not belong to") << c.noi;
    // The same calls from their own side go through.
    cam->hangDoi().guiDongBo([&] { cam->datTenShop(QStringLiteral("Shop B")); });
    // chayDongBo returns the lambda's value, here the two fake devices seen from the capture
    // queue.
    EXPECT_EQ(cam->hangDoi().chayDongBo([&] { return cam->danhSachCamera().size(); }), 2);
}

// Every published field, set from a thread other than the one that built the camera, stops the program naming the
// setter: the screens read them without a lock and connect to their signals as GUI-thread ones.
TEST(CongCameraManHinhLuong, PublishingFromAnotherThreadStopsTheProgramNamingTheSetter) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Implements the pure virtual members with no-ops and exposes the protected setters, so each
    // setter can be called both from a new thread and from the one that built the object.
    struct CongBoHet final : CongCameraManHinh {
        void lamMoiThietBi() override {}
        void moCamera(const std::optional<QString>&, const QString&) override {}
        void datKichThuocXem(QSize) override {}
        double giuaHaiLanDo() const override { return 0; }
        void datGiuaHaiLanDo(double) override {}
        using CongCameraManHinh::datDangChay;
        using CongCameraManHinh::datDangGhi;
        using CongCameraManHinh::datDanhSachThietBi;
        using CongCameraManHinh::datDoPhanGiai;
        using CongCameraManHinh::datGiayDaGhi;
        using CongCameraManHinh::datLoiCamera;
        using CongCameraManHinh::datTenCamera;
    } cong;
    const struct {
        const char* noi;
        std::function<void(CongBoHet&)> goi;
    } bang[] = {
        {"CongCameraManHinh::datDangChay", [](CongBoHet& c) { c.datDangChay(true); }},
        {"CongCameraManHinh::datDangGhi", [](CongBoHet& c) { c.datDangGhi(true); }},
        {"CongCameraManHinh::datGiayDaGhi", [](CongBoHet& c) { c.datGiayDaGhi(1); }},
        {"CongCameraManHinh::datTenCamera", [](CongBoHet& c) { c.datTenCamera(QStringLiteral("Webcam A")); }},
        {"CongCameraManHinh::datDoPhanGiai", [](CongBoHet& c) { c.datDoPhanGiai(QStringLiteral("1280x720")); }},
        {"CongCameraManHinh::datLoiCamera", [](CongBoHet& c) { c.datLoiCamera(QStringLiteral("x")); }},
        {"CongCameraManHinh::datDanhSachThietBi",
         [](CongBoHet& c) { c.datDanhSachThietBi({thietBi(QStringLiteral("usb-a"), QStringLiteral("A"), {})}); }},
    };
    // Each setter called from a fresh std::thread must abort with its own name.
    for (const auto& c : bang)
        EXPECT_DEATH(std::thread([&] { c.goi(cong); }).join(),
                     std::string(c.noi) + " was called from a thread it does not belong to")
            << c.noi;
    // From the thread that built it, every one publishes.
    for (const auto& c : bang) c.goi(cong);
    EXPECT_TRUE(cong.dangChay());
    EXPECT_TRUE(cong.dangGhi());
    EXPECT_EQ(cong.giayDaGhi(), 1);
    EXPECT_EQ(cong.loiCamera(), QStringLiteral("x"));
    EXPECT_EQ(cong.danhSachThietBi().size(), 1);
}

// The first recording fails on its 31st refusal with a serial attached.
TEST_F(CameraEngineTest, ArmingClearsTheLastRecordingsState) {
    mo(std::nullopt);
    batDauGhi(QStringLiteral("A1"));
    cam->themSerial(QStringLiteral("S1"));
    dk->tuChoiTiep = 31;
    gui(32);
    EXPECT_FALSE(dung());
    // a new recording starts clean: no serial, no error carried over, counts from zero
    batDauGhi(QStringLiteral("A2"));
    gui(4);
    const auto kq = dung();
    ASSERT_TRUE(kq);
    EXPECT_EQ(kq->khung, 4);
}

}  // namespace

namespace {

// The capture queue is held by a task that waits on a shared future, standing in for a slow frame.
TEST_F(CameraEngineTest, AHeldQueueHoldsTheCameraUpAndLosesOnlyFramesTooOldToKeep) {
    mo(std::nullopt);
    std::atomic<int> soKhungNhan{0};
    cam->datNhanKhungXemTruoc([&](const QImage&) { ++soKhungNhan; });
    // hold the capture queue as a slow frame would
    std::promise<void> thaRa;
    auto cho = thaRa.get_future().share();
    cam->hangDoi().guiBatDongBo([cho] { cho.wait(); });
    const auto khung = khungMau(640, 480, 0xff808080);
    // These three frames are waiting in the queue when the held task is released.
    for (int i = 0; i < 3; ++i) nt->guiKhung(khung, std::chrono::steady_clock::now());  // these wait in the queue
    // older than a camera's ring of buffers holds: not waited for, the caller is not held up
    nt->guiKhung(khung, std::chrono::steady_clock::now() - NguonKhung::kTreToiDa - 100ms);
    // the camera's thread hands in more frames, and waits for room with the first of them
    std::atomic<int> daGiao{0};
    std::thread camera([&] {
        for (int i = 0; i < 4; ++i) {
            nt->guiKhung(khung, std::chrono::steady_clock::now());
            ++daGiao;
        }
    });
    // With three frames waiting, the first of these four fresh frames blocks the sending thread;
    // 150 passing without a hand-in confirms it.
    EXPECT_FALSE(choDen([&] { return daGiao > 0; }, 150));
    thaRa.set_value();
    camera.join();
    // After release, the drain ensures every accepted frame has reached preview: 3 plus 4 makes 7.
    cam->hangDoi().guiDongBo([] {});
    EXPECT_EQ(soKhungNhan, 7);  // every frame but the one too old
}

// With dayDenKhiCho = 3, three frames each find the writer's queue full, wait and go in; a writer
// that never makes room drops its two frames after they waited too, so soLanCho is 3 + 2 = 5.
TEST_F(CameraEngineTest, AFrameThatFindsTheEncoderBehindWaitsForRoomAndIsKept) {
    mo(std::nullopt);
    batDauGhi();
    gui(2);
    dk->dayDenKhiCho = 3;
    gui(3);  // each finds the encoder's queue full, waits for room and goes in
    dk->chuaSan = true;
    gui(2);  // an encoder that makes no room: dropped once waiting cannot help
    dk->chuaSan = false;
    gui(1);
    const auto kq = dung();
    ASSERT_TRUE(kq);
    EXPECT_EQ(kq->khung, 6);
    EXPECT_EQ(dk->soLanCho, 5);
    // the frames kept their capture times: only the two dropped are missing
    EXPECT_EQ(dk->ptsDaNhan, (QList<int64_t>{0, 33333, 66666, 99999, 133332, 233331}));
}

TEST_F(CameraEngineTest, AWriterMadeAheadServesTheNextRecordingButNeverAStaleOne) {
    // Reads one counter field of the control block through a pointer to member, under khoa because
    // the writer is made off the test thread.
    auto soLan = [&](int BoGhiVideoGia::DieuKhien::*truong) {
        std::lock_guard lk(dk->khoa);
        return (*dk).*truong;
    };
    auto bitrateCuoi = [&] {
        std::lock_guard lk(dk->khoa);
        return dk->bitrate.isEmpty() ? int64_t(0) : dk->bitrate.last();
    };
    // Writers are made ahead with no file; a path is given only when a recording uses one.
    cam->datTaoBoGhiSan(BoGhiVideoGia::taoChuaCoFileVoi(dk));
    mo(std::nullopt);
    // The ahead writer is made at the base 1500 kbit/s once the first frame shows the size.
    gui(1);  // the first frame tells the size to make the encoder for
    ASSERT_TRUE(choDen([&] { return bitrateCuoi() == 1500000; }));
    EXPECT_EQ(soLan(&BoGhiVideoGia::DieuKhien::soLanTaoChuaCoFile), 1);
    EXPECT_TRUE(dk->duongDan.isEmpty());  // made ahead without any file in the videos folder

    batDauGhi();
    gui(3);
    auto kq = dung();
    ASSERT_TRUE(kq);
    EXPECT_EQ(kq->khung, 3);
    // The recording used the writer made ahead, so no writer was created at arming, and its path
    // is the recording's file.
    EXPECT_EQ(soLan(&BoGhiVideoGia::DieuKhien::soLanTao), 0);  // no encoder opened at the label
    EXPECT_EQ(dk->duongDan, QList<QString>{QStringLiteral("/tmp/video-gia.mp4")});
    // and the next one is made as soon as the recording ends
    ASSERT_TRUE(choDen([&] { return soLan(&BoGhiVideoGia::DieuKhien::soLanTaoChuaCoFile) == 2; }));

    // a recording at another bit rate than the one made ahead gets an encoder of its own
    batDauGhi(QStringLiteral("SPX124"), 3000);
    gui(2);
    ASSERT_TRUE(dung());
    EXPECT_EQ(soLan(&BoGhiVideoGia::DieuKhien::soLanTao), 1);
    {
        std::lock_guard lk(dk->khoa);
        EXPECT_TRUE(dk->bitrate.contains(3000000));
    }

    // a changed setting is made ahead at once, and used
    ASSERT_TRUE(choDen([&] { return bitrateCuoi() == 3000000; }));  // after that recording, at its rate
    cam->datBitrateChoSan(2500);
    ASSERT_TRUE(choDen([&] { return bitrateCuoi() == 2500000; }));
    const int daLam = soLan(&BoGhiVideoGia::DieuKhien::soLanTaoChuaCoFile);
    batDauGhi(QStringLiteral("SPX125"), 2500);
    gui(2);
    ASSERT_TRUE(dung());
    EXPECT_EQ(soLan(&BoGhiVideoGia::DieuKhien::soLanTao), 1);

    // frames of another size than the one made ahead (the camera re-opened at another resolution)
    ASSERT_TRUE(choDen([&] { return soLan(&BoGhiVideoGia::DieuKhien::soLanTaoChuaCoFile) == daLam + 1; }));
    batDauGhi(QStringLiteral("SPX126"), 2500);
    gui(2, 1280, 720);
    kq = dung();
    ASSERT_TRUE(kq);
    EXPECT_EQ(kq->khung, 2);
    EXPECT_EQ(soLan(&BoGhiVideoGia::DieuKhien::soLanTao), 2);
    std::lock_guard lk(dk->khoa);
    EXPECT_EQ(dk->kichThuoc.last(), QSize(1280, 720));
    // Four recordings, four paths: writers made ahead add none.
    EXPECT_EQ(dk->duongDan.size(), 4);  // one file per recording, none made ahead
}

// Uses the system clock and keeps the reader handler as constructed. The connected lambda notes
// whether every code arrived on the application's main thread.
TEST(CameraEngineDocMa, ACodeSeenByTheReaderReachesTheCoordinatorsHandlerOnTheGuiThread) {
    auto nt = std::make_shared<NenTangCameraGia>();
    nt->datThietBi({thietBi("usb-a", "Webcam A", {dd("MJPG", 1280, 720)})});
    auto dk = std::make_shared<BoGhiVideoGia::DieuKhien>();
    CameraEngine cam(nt, BoGhiVideoGia::taoVoi(dk), DongHo::heThong());
    QStringList ma;
    bool dungLuong = true;
    QObject::connect(&cam, &CameraEngine::daDocDuocMa, [&](const QString& m) {
        ma.append(m);
        dungLuong &= QThread::currentThread() == QCoreApplication::instance()->thread();
    });
    cam.moCamera(std::nullopt, QStringLiteral("1280x720"));
    ASSERT_TRUE(choDen([&] { return cam.dangChay(); }));
    QImage khung = TemMau::khungNen(1280, 720, 200);
    // A Code128 label is drawn in the centre of a 1280x720 background, and its text is expected
    // back from daDocDuocMa.
    TemMau::ve(khung, TemMau::taoNhan(ZXing::BarcodeFormat::Code128, "SPXVN0123456789", 2, 60), QPointF(640, 360));
    const auto t = std::chrono::steady_clock::now();
    nt->guiKhung(khung, t);
    ASSERT_TRUE(choDen([&] { return !ma.isEmpty(); }));
    EXPECT_EQ(ma.first(), QStringLiteral("SPXVN0123456789"));
    EXPECT_TRUE(dungLuong);
}

}  // namespace

namespace {

// A device pulled while recording stops the camera and shows the platform's message, yet the four
// frames already written still make a valid result.
TEST_F(CameraEngineTest, AnUnpluggedCameraIsReportedAndTheRecordingKeepsItsFrames) {
    mo(std::nullopt);
    batDauGhi();
    gui(4);
    nt->rutThietBi(QStringLiteral("No such device"));
    rao();
    EXPECT_FALSE(cam->dangChay());
    EXPECT_EQ(cam->loiCamera(), QStringLiteral("Webcam đã ngừng gửi hình: No such device. Kiểm tra dây cắm rồi "
                                               "chọn lại webcam trong Cài đặt."));
    const auto kq = dung();
    ASSERT_TRUE(kq);
    EXPECT_EQ(kq->khung, 4);
    // re-opening brings it back and clears the notice
    mo(std::nullopt);
    EXPECT_TRUE(cam->dangChay());
    EXPECT_TRUE(cam->loiCamera().isNull());
}

// A driver that hangs ends no stream: a camera whose frames stop coming counts as stopped after a few seconds,
// and running again once they come back.
TEST_F(CameraEngineTest, ACameraWithoutFramesForSecondsCountsAsStoppedUntilTheyComeBack) {
    mo(std::nullopt);
    gui(2);
    rao();
    QSignalSpy chay(cam.get(), &CongCameraManHinh::dangChayDoi);
    // One second short of kChoKhungToiDa since the last frame still counts as running.
    dh.tien(CameraEngine::kChoKhungToiDa - 1s);
    cam->kiemTraKhungDen();
    EXPECT_TRUE(cam->dangChay());
    EXPECT_TRUE(cam->loiCamera().isNull());
    dh.tien(1s);
    cam->kiemTraKhungDen();
    // One more second crosses the limit: one dangChayDoi emission and a notice beginning with the
    // 4-second text.
    EXPECT_FALSE(cam->dangChay());
    EXPECT_EQ(chay.size(), 1);
    EXPECT_TRUE(cam->loiCamera().startsWith(QStringLiteral("Webcam không gửi hình nào trong 4 giây")))
        << cam->loiCamera().toStdString();
    // A single new frame brings the camera back and clears the notice.
    gui(1);
    rao();
    EXPECT_TRUE(cam->dangChay());
    EXPECT_TRUE(cam->loiCamera().isNull());
    // a fresh opening gets the same grace before its first frame
    mo(QStringLiteral("usb-b"));
    dh.tien(CameraEngine::kChoKhungToiDa - 1s);
    cam->kiemTraKhungDen();
    EXPECT_TRUE(cam->dangChay());
}

TEST(CameraEngineDoThi, AGraphThatRunsOutEndsLikeAnUnpluggedCamera) {
    CameraEngine cam(std::make_shared<NenTangCameraGia>(),
                     BoGhiVideoGia::taoVoi(std::make_shared<BoGhiVideoGia::DieuKhien>()), DongHo::heThong());
    cam.datNhanKhungDocMa(nullptr);
    // An id beginning with "lavfi:" opens an FFmpeg filter graph that runs for 0.2 s at 320x240,
    // with no resolution text.
    cam.moCamera(QStringLiteral("lavfi:testsrc=size=320x240:rate=30:duration=0.2"), QString());
    ASSERT_TRUE(choDen([&] { return cam.doPhanGiai() == QStringLiteral("320x240"); }));
    EXPECT_TRUE(cam.danhSachThietBi().isEmpty());  // a graph is opened by its id, never listed as a camera
    // When the graph runs out the engine stops, and the end of stream is reported with the same
    // text as a camera that stopped sending.
    ASSERT_TRUE(choDen([&] { return !cam.dangChay(); }));
    // FFmpeg's "End of file" is told in the desk's words
    EXPECT_EQ(cam.loiCamera(), QStringLiteral("Webcam đã ngừng gửi hình: luồng hình đã hết. Kiểm tra dây cắm rồi "
                                              "chọn lại webcam trong Cài đặt."));
}

TEST(CameraEngineDoThi, ACaptureQueueHeldUpForAFewHundredMillisecondsLosesNoFrameOfTheRecording) {
    auto dk = std::make_shared<BoGhiVideoGia::DieuKhien>();
    CameraEngine cam(std::make_shared<NenTangCameraGia>(), BoGhiVideoGia::taoVoi(dk), DongHo::heThong());
    cam.datNhanKhungDocMa(nullptr);
    // A 30 fps graph with no end, recording from the moment the size is known.
    cam.moCamera(QStringLiteral("lavfi:testsrc=size=320x240:rate=30"), QString());
    ASSERT_TRUE(choDen([&] { return cam.doPhanGiai() == QStringLiteral("320x240"); }));
    cam.chuanBiGhi(std::chrono::system_clock::now(), QStringLiteral("/tmp/video-gia.mp4"), 1500,
                   QStringLiteral("SPX123"), LoaiVideo::dongGoi);
    cam.baoDaBatDauGhi();
    const auto soDaGhi = [&] {
        std::lock_guard lk(dk->khoa);
        return dk->ptsDaNhan.size();
    };
    ASSERT_TRUE(choDen([&] { return soDaGhi() >= 5; }));
    // Holds the capture queue for 300 ms once five frames are written, then waits for at least 30.
    cam.hangDoi().guiBatDongBo([] { std::this_thread::sleep_for(300ms); });
    ASSERT_TRUE(choDen([&] { return soDaGhi() >= 30; }));
    bool xong = false;
    cam.dungGhi([&](auto) { xong = true; });
    ASSERT_TRUE(choDen([&] { return xong; }));
    std::lock_guard lk(dk->khoa);
    // At 30 fps frames are 1000000 / 30 = 33333.3 µs apart, so every consecutive gap staying
    // within 1 µs of that shows no frame was lost across the hold.
    for (int i = 1; i < dk->ptsDaNhan.size(); ++i)
        EXPECT_NEAR(double(dk->ptsDaNhan[i] - dk->ptsDaNhan[i - 1]), 33333.3, 1.0) << "frame " << i;
}

}  // namespace
