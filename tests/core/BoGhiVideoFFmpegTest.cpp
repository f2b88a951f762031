// The real pipeline: frames through the engine into libx264 and the MP4 muxer, judged by ffprobe.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <iostream>
#include <random>

#include "CameraTienIch.h"
#include "LoiNhapXuatGia.h"
#include "core/BoGhiVideoFFmpeg.h"
#include "core/CameraEngine.h"
#include "core/DocVideo.h"
#include "gia/core/NenTangCameraGia.h"
#include "core/NguonKhungFFmpeg.h"
#include "store/DongHo.h"

using namespace std::chrono_literals;
using camera_test::choDen;

namespace {

ThietBiCamera mayGia() {
    ThietBiCamera t;
    t.id = QStringLiteral("gia");
    t.ten = QStringLiteral("Máy giả");
    t.dinhDang = {{QStringLiteral("MJPG"), 1280, 720}};
    return t;
}

// The real writer, except that a frame arriving while its queue is full waits for room instead of
// being dropped. For tests about what ends up in the file: on a loaded machine the encoder falls
// behind any fixed pace, and a dropped frame would then be the machine's doing, not the code's.
class BoGhiChoCho final : public BoGhiVideo {
public:
    static std::unique_ptr<BoGhiVideo> tao(const QString& duongDan) {
        auto that = BoGhiVideoFFmpeg::tao(duongDan);
        if (!that) return nullptr;
        return std::unique_ptr<BoGhiVideo>(new BoGhiChoCho(std::move(that)));
    }
    static std::unique_ptr<BoGhiVideo> taoChuaCoFile() {
        return std::unique_ptr<BoGhiVideo>(new BoGhiChoCho(BoGhiVideoFFmpeg::taoChuaCoFile()));
    }
    bool themDauVao(int rong, int cao, int64_t bitrate, double tocDoKhung) override {
        return that_->themDauVao(rong, cao, bitrate, tocDoKhung);
    }
    bool moFile(const QString& duongDan) override { return that_->moFile(duongDan); }
    bool batDau() override { return that_->batDau(); }
    TrangThai trangThai() const override { return that_->trangThai(); }
    QString loi() const override { return that_->loi(); }
    KetQuaThem themKhung(const QImage& anh, std::chrono::microseconds pts) override {
        const auto hetHan = std::chrono::steady_clock::now() + 120s;
        for (;;) {
            const KetQuaThem kq = that_->themKhung(anh, pts);
            if (kq != KetQuaThem::chuaSan || that_->trangThai() != TrangThai::dangGhi ||
                std::chrono::steady_clock::now() > hetHan)
                return kq;
            std::this_thread::sleep_for(1ms);
        }
    }
    bool choChoTrong(std::chrono::steady_clock::time_point hetHan) override { return that_->choChoTrong(hetHan); }
    void ketThuc(std::function<void()> xong) override { that_->ketThuc(std::move(xong)); }

private:
    explicit BoGhiChoCho(std::unique_ptr<BoGhiVideo> that) : that_(std::move(that)) {}
    std::unique_ptr<BoGhiVideo> that_;
};

struct PhienThat {
    std::shared_ptr<NenTangCameraGia> nt = std::make_shared<NenTangCameraGia>();
    std::unique_ptr<CameraEngine> cam;

    explicit PhienThat(BoGhiVideo::Tao taoBoGhi = &BoGhiVideoFFmpeg::tao) {
        nt->datThietBi({mayGia()});
        cam = std::make_unique<CameraEngine>(nt, std::move(taoBoGhi), DongHo::heThong());
        cam->datNhanKhungDocMa(nullptr);
    }
    bool mo(const std::optional<QString>& id) {
        cam->moCamera(id, QStringLiteral("1280x720"));
        return choDen([&] { return cam->dangChay() || !cam->loiCamera().isNull(); }, 60000) && cam->dangChay();
    }
    void batDau(const QString& tep, const QString& ma) {
        cam->hangDoi().guiDongBo([&] {
            cam->datTenShop(QStringLiteral("Shop Hoa Mai"));
            cam->chuanBiGhi(DongHo::heThong().gioThuc(), tep, 1500, ma, LoaiVideo::dongGoi);
        });
        cam->baoDaBatDauGhi();
    }
    std::optional<CameraEngine::KetQuaGhi> dung() {
        bool xong = false;
        std::optional<CameraEngine::KetQuaGhi> kq;
        cam->dungGhi([&](auto r) {
            kq = r;
            xong = true;
        });
        EXPECT_TRUE(choDen([&] { return xong; }, 120000));
        return kq;
    }
};

// A white frame with a blue block at the top-right whose shade tells the frame's index.
QImage khungSo(int i, int rong = 1280, int cao = 720) {
    QImage a = camera_test::khungMau(rong, cao, 0xffffffff);
    const int xanh = 30 + (i * 17) % 220;
    for (int y = 20; y < 200; ++y)
        for (int x = rong - 200; x < rong - 20; ++x) a.setPixel(x, y, qRgb(0, 0, xanh));
    return a;
}

QList<double> thoiDiemKhoa(const QString& tep) {
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), QStringLiteral("v"),
             QStringLiteral("-show_entries"), QStringLiteral("frame=key_frame,pts_time"), QStringLiteral("-of"),
             QStringLiteral("csv=p=0"), tep});
    p.waitForFinished(60000);
    QList<double> ds;
    for (const QByteArray& dong : p.readAllStandardOutput().split('\n')) {
        const auto phan = dong.trimmed().split(',');
        if (phan.size() >= 2 && phan[0] == "1") ds.append(phan[1].toDouble());
    }
    return ds;
}

class GhiThat : public ::testing::Test {
protected:
    QTemporaryDir thuMuc;
    QString tep(const char* ten) { return thuMuc.filePath(QString::fromLatin1(ten)); }
};

TEST_F(GhiThat, SyntheticFramesBecomeAMainProfileFileOfExactLength) {
    // The file's times are the capture times handed in, not the pace they are handed in at: each frame
    // waits for room in the encoder's queue, so every one of them must reach the file.
    PhienThat ph(&BoGhiChoCho::tao);
    ASSERT_TRUE(ph.mo(QStringLiteral("gia")));
    const QString duongDan = tep("ngay/2026/12/10/SPX1.mp4");  // the day folders are made as needed
    ph.batDau(duongDan, QStringLiteral("SPX0123456789"));
    ph.cam->themSerial(QStringLiteral("SN-7781"));
    constexpr int N = 75;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < N; ++i) {
        ASSERT_TRUE(ph.nt->guiKhung(khungSo(i), t0 + i * 33333us));
        ph.cam->hangDoi().guiDongBo([] {});
        QCoreApplication::processEvents();
    }
    const auto kq = ph.dung();
    ASSERT_TRUE(kq) << ph.cam->loiCamera().toStdString();
    EXPECT_EQ(kq->khung, N);
    EXPECT_EQ(kq->url, duongDan);

    const auto pr = camera_test::ffprobe(duongDan);
    ASSERT_TRUE(pr.chayDuoc);
    EXPECT_EQ(pr.soLuong, 1);
    EXPECT_EQ(pr.codec, QStringLiteral("h264"));
    EXPECT_EQ(pr.profile, QStringLiteral("Main"));
    EXPECT_EQ(pr.rong, 1280);
    EXPECT_EQ(pr.cao, 720);
    EXPECT_EQ(pr.soKhung, N);
    EXPECT_NEAR(pr.thoiLuong, N / 30.0, 1 / 30.0);

    // a keyframe at the start and then about every second, so fragments close once a second
    const QList<double> khoa = thoiDiemKhoa(duongDan);
    ASSERT_GE(khoa.size(), 3);
    for (int i = 1; i < khoa.size(); ++i) EXPECT_LE(khoa[i] - khoa[i - 1], 1.0 + 1e-3);

    // the caption and the badge are in the recorded pixels
    DocVideo doc(duongDan);
    ASSERT_TRUE(doc.moDuoc());
    const QImage k = doc.khungLuc(1.0);
    ASSERT_FALSE(k.isNull());
    k.save(thuMuc.filePath(QStringLiteral("khung.png")));
    if (qEnvironmentVariableIsSet("KORVANE_GIU_ANH")) k.save(qEnvironmentVariable("KORVANE_GIU_ANH"));
    const auto kt = LopPhuKhung::kichThuoc(720);
    const QRgb hop = k.pixel(int(kt.m) + 4, 720 - int(kt.m) - 4);
    EXPECT_NEAR(qRed(hop), 82, 12);
    const QRgb cham = k.pixel(int(kt.m + 1.45 * kt.u), int(kt.m + 1.15 * kt.u));
    EXPECT_GT(qRed(cham), 170);
    EXPECT_LT(qGreen(cham), 90);
    int sang = 0;  // the caption's text, light on the dark box
    for (int y = 720 - 100; y < 720 - int(kt.m) - 2; ++y)
        for (int x = int(2 * kt.m); x < 400; ++x) sang += qRed(k.pixel(x, y)) > 200;
    EXPECT_GT(sang, 300);
    EXPECT_EQ(qRed(k.pixel(700, 400)), 255);  // the picture elsewhere is untouched white
}

struct GoiProbe {
    QString rFrameRate;
    QList<double> pts;  // packets' presentation times in seconds, in order of presentation
};

GoiProbe goiCuaTep(const QString& tep) {
    GoiProbe g;
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), QStringLiteral("v"),
             QStringLiteral("-show_entries"), QStringLiteral("stream=r_frame_rate:packet=pts_time"),
             QStringLiteral("-of"), QStringLiteral("default=nw=1"), tep});
    p.waitForFinished(60000);
    for (const QByteArray& dong : p.readAllStandardOutput().split('\n')) {
        if (dong.startsWith("r_frame_rate=")) g.rFrameRate = QString::fromLatin1(dong.mid(13).trimmed());
        if (dong.startsWith("pts_time=")) g.pts.append(dong.mid(9).trimmed().toDouble());
    }
    std::sort(g.pts.begin(), g.pts.end());
    return g;
}

TEST_F(GhiThat, TheFileKeepsTheCaptureTimesAndTheCameraRate) {
    // A webcam's timestamps wander by a few milliseconds around its rate and skip a frame now and then;
    // the file must carry exactly those times, and still say 30 frames a second, whether the encoder was
    // made for this recording or ahead of it.
    for (const bool sanTruoc : {false, true}) {
        SCOPED_TRACE(sanTruoc ? "writer made ahead" : "writer made at the first frame");
        PhienThat ph(&BoGhiChoCho::tao);
        if (sanTruoc) ph.cam->datTaoBoGhiSan(&BoGhiChoCho::taoChuaCoFile);
        ASSERT_TRUE(ph.mo(QStringLiteral("gia")));
        const auto t0 = std::chrono::steady_clock::now();
        ASSERT_TRUE(ph.nt->guiKhung(khungSo(0), t0));
        ph.cam->hangDoi().guiDongBo([] {});
        camera_test::chayHangCho(300);  // time for the encoder to be made ahead
        const QString thuMucNgay = tep(sanTruoc ? "san" : "moi");
        EXPECT_FALSE(QFileInfo::exists(thuMucNgay));  // nothing is written before the recording starts
        const QString duongDan = thuMucNgay + QStringLiteral("/SPX-NHIP.mp4");
        ph.batDau(duongDan, QStringLiteral("SPX-NHIP"));
        std::mt19937 sinh(22);
        std::uniform_int_distribution<int> lech(-4000, 4000);
        QList<std::chrono::microseconds> luc;
        for (int i = 0; i < 70; ++i) {
            if (i == 40) continue;  // a frame the camera never sent
            luc.append(std::chrono::microseconds(1000000 + i * 33333 + (i % 10 == 0 ? 0 : lech(sinh))));
            ASSERT_TRUE(ph.nt->guiKhung(khungSo(i), t0 + luc.back()));
            ph.cam->hangDoi().guiDongBo([] {});
            QCoreApplication::processEvents();
        }
        const auto kq = ph.dung();
        ASSERT_TRUE(kq) << ph.cam->loiCamera().toStdString();
        const GoiProbe g = goiCuaTep(duongDan);
        EXPECT_EQ(g.rFrameRate, QStringLiteral("30/1"));
        ASSERT_EQ(g.pts.size(), luc.size());
        for (int i = 0; i < luc.size(); ++i)
            EXPECT_NEAR(g.pts[i] - g.pts[0], (luc[i] - luc[0]).count() / 1e6, 0.0005) << "frame " << i;
    }
}

TEST_F(GhiThat, CrowdedOrRepeatedCaptureTimesStillMakeAWholeFile) {
    // On a loaded machine frames can reach the writer stamped closer together than one tick of the file's
    // clock, or with the same time twice: the recording must still succeed with every frame, in order.
    const QString duongDan = tep("chen.mp4");
    auto ghi = BoGhiChoCho::tao(duongDan);
    ASSERT_TRUE(ghi);
    ASSERT_TRUE(ghi->themDauVao(320, 240, 500000, 30));
    ASSERT_TRUE(ghi->batDau());
    const std::vector<int64_t> luc{0, 0, 1, 5, 11, 12, 33333, 33334, 33334, 66666, 66667, 100000};
    for (size_t i = 0; i < luc.size(); ++i)
        ASSERT_EQ(ghi->themKhung(khungSo(int(i), 320, 240), std::chrono::microseconds(luc[i])),
                  BoGhiVideo::KetQuaThem::daNhan);
    std::atomic<bool> xong{false};
    ghi->ketThuc([&] { xong = true; });
    ASSERT_TRUE(choDen([&] { return xong.load(); }, 60000));
    ASSERT_EQ(ghi->trangThai(), BoGhiVideo::TrangThai::hoanTat) << ghi->loi().toStdString();
    const GoiProbe g = goiCuaTep(duongDan);
    ASSERT_EQ(g.pts.size(), qsizetype(luc.size()));
    for (int i = 1; i < g.pts.size(); ++i) EXPECT_GT(g.pts[i], g.pts[i - 1]) << "frame " << i;
    EXPECT_NEAR(g.pts.back() - g.pts.front(), 0.1, 0.001);  // the real times survive where they are apart
}

TEST_F(GhiThat, ALavfiCameraRecordsThroughTheWholePipeline) {
    PhienThat ph;
    ASSERT_TRUE(ph.mo(QStringLiteral("lavfi:testsrc=size=1280x720:rate=30")));
    EXPECT_TRUE(ph.cam->tenCamera().contains(QStringLiteral("testsrc")));
    ASSERT_TRUE(choDen([&] { return ph.cam->doPhanGiai() == QStringLiteral("1280x720"); }));
    const QString duongDan = tep("lavfi.mp4");
    ph.batDau(duongDan, QStringLiteral("GHN-42"));
    ASSERT_TRUE(choDen([&] { return ph.cam->giayDaGhi() >= 2; }, 60000));
    const auto kq = ph.dung();
    ASSERT_TRUE(kq) << ph.cam->loiCamera().toStdString();
    EXPECT_GE(kq->giay, 2);
    const auto pr = camera_test::ffprobe(duongDan);
    EXPECT_EQ(pr.soLuongVideo, 1);
    EXPECT_EQ(pr.profile, QStringLiteral("Main"));
    EXPECT_EQ(pr.soKhung, kq->khung);
#ifndef __SANITIZE_ADDRESS__
    // Instrumented, our conversion falls behind the paced graph, which then drops frames as a camera would: the
    // sanitizer run judges the file, not the pace.
    EXPECT_GT(kq->khung, 30);
#endif
    // late frames may be dropped on a loaded machine, never added: the file is as long as the recording
    EXPECT_LE(kq->khung, pr.thoiLuong * 30 + 1);
    EXPECT_NEAR(pr.thoiLuong, kq->giay, 1.0);
}

TEST_F(GhiThat, AFullDiskIsReportedOnceAndAtTheStop) {
    PhienThat ph;
    ASSERT_TRUE(ph.mo(QStringLiteral("gia")));
    QSignalSpy spy(ph.cam.get(), &CameraEngine::loiCameraDoi);
    ph.batDau(QStringLiteral("/dev/full"), QStringLiteral("SPX-DAY"));
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i) {
        ph.nt->guiKhung(khungSo(i), t0 + i * 33333us);
        ph.cam->hangDoi().guiDongBo([] {});
    }
    ASSERT_TRUE(choDen([&] { return !ph.cam->loiCamera().isNull(); }, 60000));
    camera_test::chayHangCho(30);
    // The disk's fault in the desk's words, never the system's English.
    EXPECT_EQ(ph.cam->loiCamera(), QStringLiteral("Không ghi được file video. Lỗi ổ đĩa: ổ đĩa đã đầy. Giải phóng chỗ "
                                                  "trống (xoá bớt video cũ hoặc chép ra ổ khác) hoặc kiểm tra ổ, rồi "
                                                  "quay lại."));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_FALSE(ph.dung());
    EXPECT_EQ(ph.cam->loiCamera(),
              QStringLiteral("Lỗi ổ đĩa: ổ đĩa đã đầy. Giải phóng chỗ trống (xoá bớt video cũ hoặc "
                             "chép ra ổ khác) hoặc kiểm tra ổ, rồi quay lại. Đơn này CHƯA có bằng "
                             "chứng."));
}

// The disk filling up in the middle of a recording, made real with a file-size limit: the writes
// fail as they would on a full disk, and the recording must end as no evidence, never as a good file.
TEST_F(GhiThat, ADiskThatFillsMidRecordingFailsTheRecording) {
    struct GioiHan {
        rlimit cu{};
        void (*tinHieuCu)(int) = nullptr;
        GioiHan(rlim_t byte) {
            getrlimit(RLIMIT_FSIZE, &cu);
            tinHieuCu = std::signal(SIGXFSZ, SIG_IGN);
            rlimit moi = cu;
            moi.rlim_cur = byte;
            setrlimit(RLIMIT_FSIZE, &moi);
        }
        ~GioiHan() {
            setrlimit(RLIMIT_FSIZE, &cu);
            std::signal(SIGXFSZ, tinHieuCu);
        }
    };
    PhienThat ph(&BoGhiChoCho::tao);  // the file must outgrow the limit, however slow the encoder runs
    ASSERT_TRUE(ph.mo(QStringLiteral("gia")));
    const QString duongDan = tep("day-giua-chung.mp4");
    std::mt19937 rng(7);
    QImage nhieu(1280, 720, QImage::Format_RGB32);
    {
        GioiHan gh(150 * 1024);
        ph.batDau(duongDan, QStringLiteral("SPX-DAY"));
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 90 && ph.cam->loiCamera().isNull(); ++i) {
            auto* p = reinterpret_cast<quint32*>(nhieu.bits());
            for (qsizetype j = 0; j < qsizetype(1280) * 720; ++j) p[j] = 0xff000000u | (rng() & 0xffffffu);
            std::this_thread::sleep_until(t0 + i * 33333us);
            ph.nt->guiKhung(nhieu.copy(), t0 + i * 33333us);
            ph.cam->hangDoi().guiDongBo([] {});
            QCoreApplication::processEvents();
        }
        ASSERT_TRUE(choDen([&] { return !ph.cam->loiCamera().isNull(); }, 60000));
        EXPECT_EQ(ph.cam->loiCamera(),
                  QStringLiteral("Đang quay thì không ghi được file video. Lỗi ổ đĩa: file vượt giới hạn của ổ đĩa. "
                                 "Giải phóng chỗ trống (xoá bớt video cũ hoặc chép ra ổ khác) hoặc kiểm tra ổ, rồi "
                                 "quay lại."));
        EXPECT_FALSE(ph.dung());
    }
    EXPECT_EQ(ph.cam->loiCamera(),
              QStringLiteral("Lỗi ổ đĩa: file vượt giới hạn của ổ đĩa. Giải phóng chỗ trống (xoá "
                             "bớt video cũ hoặc chép ra ổ khác) hoặc kiểm tra ổ, rồi quay lại. Đơn "
                             "này CHƯA có bằng chứng."));
}

// A disk whose syncs hang, made with the fault library: the first video sync is held until the test lets it go.
// While it hangs, every frame must still go into the encoder (its queue holds a fifth of a second, so an encoder
// that waits for the sync stops taking frames at once), and the keyframes that close fragments meanwhile must
// fold into one more sync, not pile up. Then what the sync reports decides the recording.
class DongBoCham : public GhiThat {
protected:
    std::unique_ptr<BoGhiVideo> w;  // declared first: destroyed after the faults are disarmed and the sync let go
    LoiNhapXuatGia::TrongPhamVi tat;

    void SetUp() override {
        ASSERT_TRUE(thuMuc.isValid());
        LoiNhapXuatGia::chamKhiDongBo(QFileInfo(thuMuc.path()).canonicalFilePath().toStdString(), 1h);
        w = BoGhiVideoFFmpeg::tao(tep("dong-bo-cham.mp4"));
        ASSERT_TRUE(w);
        ASSERT_TRUE(w->themDauVao(320, 240, 400000, 30));
        ASSERT_TRUE(w->batDau());
    }
    // Hands over frames tu..den-1 at 30 fps times, each as soon as the encoder has room for it; false when one
    // found no room for half a minute, i.e. the encoder is stuck.
    bool guiKhung(int tu, int den) {
        for (int i = tu; i < den; ++i) {
            const QImage a = khungSo(i, 320, 240);
            if (!choDen([&] { return w->themKhung(a, i * 33333us) == BoGhiVideo::KetQuaThem::daNhan; }, 30000)) {
                ADD_FAILURE() << "frame " << i << " found no room while the sync hung";
                return false;
            }
        }
        return true;
    }
    void ketThuc() {
        std::atomic<bool> xong{false};
        w->ketThuc([&] { xong = true; });
        ASSERT_TRUE(choDen([&] { return xong.load(); }, 60000));
    }
};

TEST_F(DongBoCham, AHangingSyncHoldsUpNoFrameAndLaterOnesFoldIntoOne) {
    // Four seconds: keyframes at 0, 1, 2 and 3 s, the first one's sync held throughout.
    ASSERT_TRUE(guiKhung(0, 120));
    ASSERT_TRUE(choDen([] { return LoiNhapXuatGia::soDongBoDangCho() == 1; }));
    EXPECT_EQ(LoiNhapXuatGia::soLanDongBoCham(), 1) << "a sync was started while another was in flight";
    EXPECT_EQ(w->trangThai(), BoGhiVideo::TrangThai::dangGhi);
    LoiNhapXuatGia::thaDongBo();
    ASSERT_TRUE(guiKhung(120, 150));
    ketThuc();
    EXPECT_EQ(w->trangThai(), BoGhiVideo::TrangThai::hoanTat) << w->loi().toStdString();
    EXPECT_EQ(LoiNhapXuatGia::soLanDongBoCham(), 1);

    const GoiProbe g = goiCuaTep(tep("dong-bo-cham.mp4"));
    ASSERT_EQ(g.pts.size(), 150);
    for (int i = 1; i < g.pts.size(); ++i) ASSERT_NEAR(g.pts[i] - g.pts[i - 1], 1 / 30.0, 2e-3) << "packet " << i;
}

TEST_F(DongBoCham, ASyncThatFailsAfterHangingStillFailsTheRecording) {
    LoiNhapXuatGia::loiKhiDongBoDuLieu(QFileInfo(thuMuc.path()).canonicalFilePath().toStdString());
    ASSERT_TRUE(guiKhung(0, 60));
    ASSERT_TRUE(choDen([] { return LoiNhapXuatGia::soDongBoDangCho() == 1; }));
    EXPECT_EQ(w->trangThai(), BoGhiVideo::TrangThai::dangGhi) << "nothing has failed yet";
    LoiNhapXuatGia::thaDongBo();
    ASSERT_TRUE(choDen([&] { return w->trangThai() == BoGhiVideo::TrangThai::thatBai; }));
    EXPECT_EQ(w->loi(), QStringLiteral("Input/output error"));
    EXPECT_NE(w->themKhung(khungSo(60, 320, 240), 60 * 33333us), BoGhiVideo::KetQuaThem::daNhan);
    ketThuc();
    // the final sync would succeed: the failure reported to the first one must not be forgotten
    EXPECT_EQ(w->trangThai(), BoGhiVideo::TrangThai::thatBai);
    EXPECT_EQ(w->loi(), QStringLiteral("Input/output error"));
    EXPECT_GE(LoiNhapXuatGia::soLanDaLoi(), 1);
}

// Runs a source until it has delivered `soKhung` frames and returns the first; a null image when they never came.
QImage khungDauTien(NguonKhung& n, int soKhung) {
    std::mutex khoa;
    QList<QImage> khung;
    n.batDau([&](QImage a, QImage, std::chrono::steady_clock::time_point) {
        std::lock_guard lk(khoa);
        khung.append(a);
    });
    const bool du = choDen([&] {
        std::lock_guard lk(khoa);
        return khung.size() >= soKhung;
    });
    n.dung();
    std::lock_guard lk(khoa);
    return du ? khung.first() : QImage();
}

TEST(NguonKhungLavfi, FramesCarryTheCaptureTimesNotTheirArrival) {
    // Unpaced, a graph hands its frames over as fast as they are read, and a receiver that dawdles on some of
    // them delays the rest: the stamps must still be the graph's own, one 30th of a second apart, and, paced,
    // close to when they arrive.
    for (const bool nhip : {false, true}) {
        SCOPED_TRACE(nhip ? "paced" : "unpaced");
        QString loi;
        auto n = NguonKhungFFmpeg::mo(QStringLiteral("lavfi"), QStringLiteral("testsrc=size=320x240:rate=30"), {}, nhip,
                                      QStringLiteral("thu"), loi);
        ASSERT_NE(n, nullptr) << loi.toStdString();
        std::mutex khoa;
        QList<std::chrono::steady_clock::time_point> luc, den;
        n->batDau([&](QImage, QImage, std::chrono::steady_clock::time_point t) {
            std::lock_guard lk(khoa);
            luc.append(t);
            den.append(std::chrono::steady_clock::now());
            if (luc.size() % 4 == 0) std::this_thread::sleep_for(25ms);
        });
        ASSERT_TRUE(choDen([&] {
            std::lock_guard lk(khoa);
            return luc.size() >= 24;
        }));
        n->dung();
        for (int i = 1; i < 24; ++i) {
            const double khoang = std::chrono::duration<double, std::micro>(luc[i] - luc[i - 1]).count();
            EXPECT_NEAR(khoang, 33333.3, 1.0) << "frame " << i;
            if (nhip) {
                EXPECT_LT(std::chrono::abs(den[i] - luc[i]), 1s) << "frame " << i;
            }
        }
    }
}

TEST(NguonKhungLavfi, AReceiverHeldUpForAFewHundredMillisecondsLosesNoFrame) {
    // A webcam's driver keeps capturing into its ring of buffers while the reader is held up and then hands those
    // frames over late, with their own times; a graph paced like a camera must do the same, not skip them.
    QString loi;
    auto n = NguonKhungFFmpeg::mo(QStringLiteral("lavfi"), QStringLiteral("testsrc=size=320x240:rate=30"), {}, true,
                                  QStringLiteral("thu"), loi);
    ASSERT_NE(n, nullptr) << loi.toStdString();
    std::mutex khoa;
    QList<std::chrono::steady_clock::time_point> luc;
    n->batDau([&](QImage, QImage, std::chrono::steady_clock::time_point t) {
        qsizetype soDaNhan = 0;
        {
            std::lock_guard lk(khoa);
            luc.append(t);
            soDaNhan = luc.size();
        }
        if (soDaNhan == 5) std::this_thread::sleep_for(300ms);
    });
    ASSERT_TRUE(choDen([&] {
        std::lock_guard lk(khoa);
        return luc.size() >= 30;
    }));
    n->dung();
    std::lock_guard lk(khoa);
    for (int i = 1; i < 30; ++i) {
        const double khoang = std::chrono::duration<double, std::micro>(luc[i] - luc[i - 1]).count();
        EXPECT_NEAR(khoang, 33333.3, 1.0) << "frame " << i;
    }
}

TEST(NguonKhungLavfi, TheDecodersLumaGoesToTheReaderWhenThereIsOne) {
    // Planar YUV (what MJPEG webcams decode to) has the luma the reader needs, and packed YUYV (raw webcams)
    // carries it in every other byte; RGB has none, and the reader then gets the colour frame.
    struct Ca {
        const char* doThi;
        bool coXam;
        int sang;  // full range keeps the grey's own level 48; limited range maps it to about 57
    };
    const Ca ca[] = {{"color=c=0x303030:size=320x240:rate=30,format=yuvj422p", true, 48},
                     {"color=c=0x303030:size=320x240:rate=30,format=yuv420p", true, 57},
                     {"color=c=0x303030:size=320x240:rate=30,format=yuyv422", true, 57},
                     {"color=c=0x303030:size=320x240:rate=30,format=uyvy422", true, 57},
                     {"testsrc=size=320x240:rate=30", false, 0}};
    for (const Ca& c : ca) {
        SCOPED_TRACE(c.doThi);
        auto nt = std::make_shared<NenTangCameraGia>();
        CameraEngine cam(nt, &BoGhiVideoFFmpeg::tao, DongHo::heThong());
        std::mutex khoa;
        QList<QImage> docDuoc;
        cam.datNhanKhungDocMa([&](const QImage& k) {
            std::lock_guard lk(khoa);
            docDuoc.append(k.copy());
        });
        cam.moCamera(QStringLiteral("lavfi:") + QString::fromLatin1(c.doThi), QStringLiteral("1280x720"));
        ASSERT_TRUE(choDen([&] {
            std::lock_guard lk(khoa);
            return docDuoc.size() >= 2;
        }));
        cam.datNhanKhungDocMa(nullptr);
        std::lock_guard lk(khoa);
        const QImage& k = docDuoc.last();
        ASSERT_EQ(k.size(), QSize(320, 240));
        if (!c.coXam) {
            EXPECT_EQ(k.format(), QImage::Format_RGB32);
            continue;
        }
        ASSERT_EQ(k.format(), QImage::Format_Grayscale8);
        EXPECT_NEAR(k.constScanLine(120)[160], c.sang, 4);
    }
}

// The luma handed over is the frame's own Y, pixel for pixel: a picture whose Y is a known pattern, with
// colour in its chroma that must not leak in, read through each layout a webcam delivers.
TEST(NguonKhungLavfi, TheLumaHandedOverIsTheFramesYValues) {
    const QString mau = QStringLiteral(
        "nullsrc=size=322x240:rate=30,format=yuv422p,geq=lum='mod(X+3*Y,256)':cb='mod(X*7,256)':cr='mod(Y*5,256)'");
    for (const char* dinhDang : {"", ",format=yuyv422", ",format=uyvy422"}) {
        SCOPED_TRACE(dinhDang);
        QString loi;
        auto n = NguonKhungFFmpeg::mo(QStringLiteral("lavfi"), mau + QLatin1String(dinhDang), {}, false,
                                      QStringLiteral("thu"), loi);
        ASSERT_NE(n, nullptr) << loi.toStdString();
        std::mutex khoa;
        QImage xam;
        n->batDau([&](QImage, QImage x, std::chrono::steady_clock::time_point) {
            std::lock_guard lk(khoa);
            if (xam.isNull()) xam = x.copy();
        });
        EXPECT_TRUE(choDen([&] {
            std::lock_guard lk(khoa);
            return !xam.isNull();
        }));
        n->dung();
        std::lock_guard lk(khoa);
        ASSERT_EQ(xam.size(), QSize(322, 240));
        ASSERT_EQ(xam.format(), QImage::Format_Grayscale8);
        int sai = 0;
        for (int y = 0; y < xam.height(); ++y)
            for (int x = 0; x < xam.width(); ++x)
                if (xam.constScanLine(y)[x] != (x + 3 * y) % 256 && sai++ < 5)
                    ADD_FAILURE() << x << "," << y << ": " << int(xam.constScanLine(y)[x]);
        EXPECT_EQ(sai, 0);
    }
}

// An RGB24 source (a graph's default) is turned into BGRA by a conversion of our own: it must give exactly what
// swscale gives for the same picture, an odd width included.
TEST(NguonKhungLavfi, Rgb24BecomesTheSameBgraAsSwscaleGives) {
    QImage ra[2];
    const char* duoi[2] = {",format=rgb24", ",format=bgra"};
    for (int i = 0; i < 2; ++i) {
        QString loi;
        auto n = NguonKhungFFmpeg::mo(QStringLiteral("lavfi"),
                                      QStringLiteral("testsrc=size=323x240:rate=30") + QLatin1String(duoi[i]), {},
                                      false, QStringLiteral("thu"), loi);
        ASSERT_NE(n, nullptr) << loi.toStdString();
        ra[i] = khungDauTien(*n, 1);
        ASSERT_EQ(ra[i].size(), QSize(323, 240));
        ASSERT_EQ(ra[i].format(), QImage::Format_RGB32);
    }
    EXPECT_NE(ra[0].pixel(10, 10), ra[0].pixel(300, 200));  // a picture, not one colour
    EXPECT_EQ(ra[0], ra[1]);
}

TEST(NguonKhungLavfi, DeliversBgraFramesAndReportsABadGraph) {
    NenTangCameraGia nt;
    QString loi;
    EXPECT_EQ(nt.moDoThi(QStringLiteral("khong_co_bo_loc_nay=1"), loi), nullptr);
    EXPECT_FALSE(loi.isEmpty());

    auto n = nt.moDoThi(QStringLiteral("color=c=red:size=320x240:rate=30"), loi);
    ASSERT_NE(n, nullptr) << loi.toStdString();
    EXPECT_NEAR(n->tocDoKhung(), 30.0, 1e-6);
    const QImage a = khungDauTien(*n, 3);
    EXPECT_EQ(a.size(), QSize(320, 240));
    EXPECT_EQ(a.format(), QImage::Format_RGB32);
    // BGRA in memory: blue, green, red, opaque alpha
    const uchar* p = a.constBits();
    EXPECT_LT(p[0], 10);
    EXPECT_LT(p[1], 10);
    EXPECT_GT(p[2], 240);
    EXPECT_EQ(p[3], 255);
}

// Webcams send YUYV (limited range) or MJPEG (full-range JPEG). Both must come out as BGRA of the colour the
// camera saw: a swapped channel or a misread range would tint every frame, and the caption and file with it.
// YUYV comes from a filter graph, MJPEG from a stream the ffmpeg tool wrote, each through the capture code.
TEST(NguonKhungLavfi, WebcamPixelFormatsBecomeTheRightBgra) {
    QTemporaryDir thuMuc;
    const QString mjpeg = thuMuc.filePath(QStringLiteral("webcam.mjpeg"));
    QProcess ff;
    ff.start(QStringLiteral("ffmpeg"),
             {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
              QStringLiteral("-i"), QStringLiteral("color=c=0x303030:size=320x240:rate=30"),
              QStringLiteral("-frames:v"), QStringLiteral("5"), QStringLiteral("-c:v"), QStringLiteral("mjpeg"),
              QStringLiteral("-f"), QStringLiteral("mjpeg"), mjpeg});
    ASSERT_TRUE(ff.waitForFinished(60000));
    ASSERT_EQ(ff.exitCode(), 0) << ff.readAllStandardError().toStdString();

    struct Ca {
        const char* ten;
        QString dinhDang, url;
        QRgb mau;
    };
    const Ca ca[] = {
        {"YUYV", QStringLiteral("lavfi"), QStringLiteral("color=c=0x2080C0:size=320x240:rate=30,format=yuyv422"),
         qRgb(0x20, 0x80, 0xC0)},
        // a dark grey read as limited range would come out near 37, not 48
        {"MJPEG", QStringLiteral("mjpeg"), mjpeg, qRgb(0x30, 0x30, 0x30)},
    };
    for (const Ca& c : ca) {
        SCOPED_TRACE(c.ten);
        QString loi;
        auto n = NguonKhungFFmpeg::mo(c.dinhDang, c.url, {}, false, QString::fromLatin1(c.ten), loi);
        ASSERT_NE(n, nullptr) << loi.toStdString();
        const QImage a = khungDauTien(*n, 2);
        ASSERT_EQ(a.size(), QSize(320, 240));
        ASSERT_EQ(a.format(), QImage::Format_RGB32);
        const uchar* p = a.constScanLine(120) + 160 * 4;
        EXPECT_NEAR(p[0], qBlue(c.mau), 4);
        EXPECT_NEAR(p[1], qGreen(c.mau), 4);
        EXPECT_NEAR(p[2], qRed(c.mau), 4);
        EXPECT_EQ(p[3], 255);
    }
}

// The child half of the crash test: records until killed. Disabled, so a normal run leaves it out.
TEST(GhiThatCon, DISABLED_RecordUntilKilled) {
    const QString duongDan = qEnvironmentVariable("KORVANE_GHI_DEN_KHI_BI_GIET");
    if (duongDan.isEmpty()) GTEST_SKIP() << "runs only as the child of GhiThat.ASigkillLeavesAPlayableFile";
    PhienThat ph;
    ASSERT_TRUE(ph.mo(QStringLiteral("lavfi:testsrc=size=1280x720:rate=30")));
    ASSERT_TRUE(choDen([&] { return !ph.cam->doPhanGiai().isEmpty(); }));
    ph.batDau(duongDan, QStringLiteral("SPX-CRASH"));
    std::cout << "dang ghi" << std::endl;
    choDen([] { return false; }, 60000);
    FAIL() << "was not killed";
}

TEST_F(GhiThat, ASigkillLeavesAPlayableFile) {
    const QString duongDan = tep("bi-giet.mp4");
    QProcess con;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KORVANE_GHI_DEN_KHI_BI_GIET"), duongDan);
    con.setProcessEnvironment(env);
    con.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=GhiThatCon.DISABLED_RecordUntilKilled"),
               QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(con.waitForStarted());
    ASSERT_TRUE(choDen([&] { return con.readAllStandardOutput().contains("dang ghi"); }, 20000));
    QThread::msleep(5000);
    con.kill();  // SIGKILL: no trailer, no flush, no clean-up
    ASSERT_TRUE(con.waitForFinished());
    EXPECT_EQ(con.exitStatus(), QProcess::CrashExit);

    const auto pr = camera_test::ffprobe(duongDan);
    ASSERT_TRUE(pr.chayDuoc);
    EXPECT_EQ(pr.profile, QStringLiteral("Main"));
    // everything up to the last closed one-second fragment survives; what the encoder still held is
    // lost too, a fraction of a second, more on an overloaded machine
    EXPECT_GE(pr.thoiLuong, 3.0);
    EXPECT_LE(pr.thoiLuong, 5.2);
    // a loaded machine may drop late camera frames, never hold them back: at most as many as the time allows
    EXPECT_LE(pr.soKhung, pr.thoiLuong * 30 + 1);
    EXPECT_GE(pr.soKhung, pr.thoiLuong * 30 * 0.6);
}

}  // namespace
