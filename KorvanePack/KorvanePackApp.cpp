/*
 * Builds and wires the whole application in its constructor. It applies the stored appearance by
 * reading the settings file before any settings object exists, then creates the settings and
 * state, wraps the main frame in a top-level window and registers a builder for each screen. It
 * also gives start-up factories for the coordinator, the sync engine and the backup. Each field
 * set in CanhNen replaces the matching real object. hien sizes and centres the window and queues
 * start-up on the event loop. A shutdown signal closes the window as the user would; if a
 * recording holds the close back, it is retried once the coordinator is idle.
 */
#include "KorvanePackApp.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

#include "admin/ManHinhCaiDat.h"
#include "admin/ManHinhCaiDatLanDau.h"
#include "admin/ManHinhNhapPin.h"
#include "admin/ManHinhThuMay.h"
#include "core/BoDieuPhoi.h"
#include "core/BoSuaBanGhi.h"
#include "core/CaiDat.h"
#include "core/CameraEngine.h"
#include "core/CongDongBo.h"
#include "core/CumDieuPhoi.h"
#include "core/DauRaAmThanh.h"
#include "core/KhoiDong.h"
#include "core/QuyenCamera.h"
#include "core/TiengBao.h"
#include "core/TinHieuDong.h"
#include "core/TrangThaiApp.h"
#include "core/ViecNenKhoiDong.h"
#include "evidence/MaMay.h"
#include "evidence/ManHinhDoiSoat.h"
#include "evidence/ManHinhTraCuu.h"
#include "evidence/SaoLuu.h"
#include "shell/BanDichQt.h"
#include "shell/GiaoDien.h"
#include "shell/KhungChinh.h"
#include "shell/NenCongThongTin.h"
#include "shell/PhongChu.h"
#include "sources/BoDongBo.h"
#include "stations/ManHinhDongGoi.h"
#include "stations/ManHinhHangHoan.h"
#include "store/ChuyenThuMucGoc.h"
#include "store/DongHo.h"
#include "store/KhoDuLieu.h"

namespace {
// Where the video device nodes are looked for; another folder only for running the program against a
// prepared set of devices.
QString thuMucThietBi() {
    // An unset or empty variable gives "/dev"; any other value is used as the folder, unchanged.
    const QString khac = qEnvironmentVariable("KORVANE_THU_MUC_THIET_BI");
    return khac.isEmpty() ? QStringLiteral("/dev") : khac;
}
}  // namespace

void KorvanePackApp::apDungGiaoDien(const QString& giaoDien) {
    GiaoDien::ban().apDungGiaoDien(giaoDien);
}

// Delegates with an empty CanhNen, so every edge is the real one and the default settings file is
// used.
KorvanePackApp::KorvanePackApp() : KorvanePackApp(CanhNen{}) {}

KorvanePackApp::KorvanePackApp(CanhNen canhNen) : canhNen_(std::move(canhNen)) {
    // An empty tepCaiDat falls back to the default path; the same path feeds both the early
    // appearance read and the settings object, so both see one file.
    const QString tepCaiDat = canhNen_.tepCaiDat.isEmpty() ? CaiDat::duongDanTepMacDinh() : canhNen_.tepCaiDat;
    // Set before the window and its screens are built, so they are created with this application
    // font.
    QApplication::setFont(phongChu(13));
    caiBanDichQt();
    // Parented to qApp, so the Qt object tree deletes it with the application object.
    GiaoDien::ban().datNguonHeThong(new NenCongThongTin(qApp));
    // The settings object does not exist yet: the stored text is read straight from the file.
    apDungGiaoDien(CaiDat::docGiaoDienDaLuu(tepCaiDat));

    caiDat_ = std::make_unique<CaiDat>(tepCaiDat, canhNen_.khoKhoa);
    trangThai_ = std::make_unique<TrangThaiApp>();
    // Must follow the creation of caiDat_, because it is handed a reference to the settings
    // object.
    GiaoDien::ban().theoCaiDat(*caiDat_);

    cuaSo_ = std::make_unique<QWidget>();
    cuaSo_->setWindowTitle(QStringLiteral("Korvane Zize"));
    cuaSo_->setMinimumSize(1100, 700);
    auto* cot = new QVBoxLayout(cuaSo_.get());
    cot->setContentsMargins(0, 0, 0, 0);
    // The frame is a child of cuaSo_, so it is deleted with the window and khung_, a QPointer,
    // then reads null.
    khung_ = new KhungChinh(*caiDat_, *trangThai_, cuaSo_.get());
    cot->addWidget(khung_);
    // Closing the window mid-recording saves the recording before the program ends.
    cuaSo_->installEventFilter(khung_);
    // Uses the clock from CanhNen when one is given, otherwise the system clock; the pointer is
    // kept by every screen builder.
    dangKyManHinh(*khung_, canhNen_.dongHo ? *canhNen_.dongHo : DongHo::heThong());
    // A shutdown or the end of the desktop session ends the program the way closing its window does.
    tinHieu_ = std::make_unique<TinHieuDong>();
    // The window is the context object, so the connection ends when the window is destroyed; the
    // int the signal carries is ignored.
    QObject::connect(tinHieu_.get(), &TinHieuDong::yeuCauDong, cuaSo_.get(), [this](int) { dongTheoTinHieu(); });

    KhoiDong::DichVu dv;
    // The device folder is read once, here, and captured by value, so later environment changes do
    // not affect the permission check.
    if (canhNen_.docQuyenCamera) {
        dv.docQuyenCamera = canhNen_.docQuyenCamera;
    } else {
        const QString tb = thuMucThietBi();
        dv.docQuyenCamera = [tb] { return QuyenCamera::doc(tb); };
    }
    dv.dongHo = canhNen_.dongHo;
    // The factory reads canhNen_ when start-up calls it, not now; without taoDauRaAmThanh the tone
    // player is given a null output.
    dv.taoDieuPhoi = [this](KhoDuLieu& kho, CaiDat& caiDat) {
        std::unique_ptr<CameraEngine> camera =
            canhNen_.taoCamera ? canhNen_.taoCamera() : std::make_unique<CameraEngine>();
        auto tieng = std::make_unique<TiengBao>(canhNen_.taoDauRaAmThanh ? canhNen_.taoDauRaAmThanh() : nullptr);
        return CumDieuPhoi::taoQuanh(kho, caiDat, std::move(camera), std::move(tieng), canhNen_.dongHo,
                                     canhNen_.henGio);
    };
    dv.taoDongBo = [this](KhoDuLieu& kho, CaiDat& caiDat) -> std::shared_ptr<CongDongBo> {
        BoDongBo::CauHinh cauHinh;
        // Without a clock the config keeps its own default; the timer and transport are copied as
        // given, null included.
        if (canhNen_.dongHo) cauHinh.dongHo = canhNen_.dongHo;
        cauHinh.henGio = canhNen_.henGio;
        cauHinh.kenh = canhNen_.kenhHTTP;
        return std::make_shared<BoDongBo>(kho, caiDat, std::move(cauHinh));
    };
    dv.taoSaoLuu = [](KhoDuLieu& kho, CaiDat& caiDat) -> std::shared_ptr<CongSaoLuu> {
        return std::make_shared<SaoLuu>(kho, caiDat);
    };
    // KhoiDong keeps references to trangThai_ and caiDat_, which is why the destructor resets it
    // before either of them.
    khoiDong_ = std::make_unique<KhoiDong>(*trangThai_, *caiDat_, std::move(dv));
    // When start-up cannot open the store, the error goes to stderr and into a window-modal box.
    // open returns at once, so the handler does not block.
    QObject::connect(khoiDong_.get(), &KhoiDong::khongMoDuocKho, cuaSo_.get(), [this](const QString& loi) {
        const QByteArray b = loi.toUtf8() + '\n';
        std::fwrite(b.constData(), 1, size_t(b.size()), stderr);
        std::fflush(stderr);
        auto* hop =
            new QMessageBox(QMessageBox::Critical, QStringLiteral("Korvane Zize"), loi, QMessageBox::Ok, cuaSo_.get());
        hop->setAttribute(Qt::WA_DeleteOnClose);
        // finished fires for the OK button and for closing the box alike; either way the event
        // loop ends and chay returns 1.
        QObject::connect(hop, &QMessageBox::finished, qApp, [] { QCoreApplication::exit(1); });
        hop->open();
    });
}

// Resets in a fixed order: the shutdown watcher first, so no signal arrives mid-teardown, then
// start-up, then the window with the frame and screens, and the state and settings last, since the
// others hold references to them. This is also reverse declaration order.
KorvanePackApp::~KorvanePackApp() {
    tinHieu_.reset();
    khoiDong_.reset();
    cuaSo_.reset();
    trangThai_.reset();
    caiDat_.reset();
}

// The clock is captured by pointer and must outlive every screen built. A builder that lacks the
// store or coordinator it needs returns nullptr instead of a screen.
void KorvanePackApp::dangKyManHinh(KhungChinh& khung, DongHo& dongHo) {
    DongHo* dh = &dongHo;
    khung.dangKyManHinh(KhungChinh::ManHinh::dongGoi, [dh](TrangThaiApp& tt, CaiDat& cd) -> QWidget* {
        // The packing screen is the only station built without checking for an open store.
        return new ManHinhDongGoi(tt.dieuPhoi(), tt.camera(), cd, *dh);
    });
    khung.dangKyManHinh(KhungChinh::ManHinh::hangHoan, [dh](TrangThaiApp& tt, CaiDat&) -> QWidget* {
        if (!tt.kho()) return nullptr;
        return new ManHinhHangHoan(tt.dieuPhoi(), tt.camera(), *tt.kho(), tt.suaBanGhi(), *dh);
    });
    khung.dangKyManHinh(KhungChinh::ManHinh::traCuu, [](TrangThaiApp& tt, CaiDat& cd) -> QWidget* {
        if (!tt.kho()) return nullptr;
        CaiDat* caiDat = &cd;
        // The identifier is read when an export asks for it; the fallback lives in the application's settings.
        return new ManHinhTraCuu(*tt.kho(), cd.tenShop(), [caiDat] { return MaMay::maMayNay(caiDat->ud()); });
    });
    khung.dangKyManHinh(KhungChinh::ManHinh::doiSoat, [dh](TrangThaiApp& tt, CaiDat&) -> QWidget* {
        if (!tt.kho()) return nullptr;
        return new ManHinhDoiSoat(*tt.kho(), tt.suaBanGhi(), *dh);
    });
    khung.dangKyManHinh(KhungChinh::ManHinh::thuMay, [dh](TrangThaiApp& tt, CaiDat&) -> QWidget* {
        BoDieuPhoi* dp = tt.dieuPhoi();
        // The test screen needs a coordinator; without one nothing is built.
        return dp ? new ManHinhThuMay(dp, tt.camera(), false, *dh) : nullptr;
    });
    khung.dangKyNhapPin([](TrangThaiApp&, CaiDat& cd, std::function<void()> xong) -> QWidget* {
        return new ManHinhNhapPin(cd, std::move(xong));
    });
    khung.dangKyCaiDatLanDau([](TrangThaiApp& tt, CaiDat& cd, std::function<void()> xong) -> QWidget* {
        BoDieuPhoi* dp = tt.dieuPhoi();
        // The wizard needs both the coordinator and the sync engine.
        if (!dp || !tt.dongBo()) return nullptr;
        auto* man = new ManHinhCaiDatLanDau(dp, cd, tt.dongBo(), tt.camera(), std::move(xong));
        // tt and cd are captured by reference, so both must outlive the wizard; its folder choice
        // runs doiKhoLanDau with them.
        man->datDoiKho([&tt, &cd](const QString& thuMuc) { return doiKhoLanDau(tt, cd, thuMuc); });
        return man;
    });
    khung.dangKyManHinh(KhungChinh::ManHinh::caiDat, [](TrangThaiApp& tt, CaiDat& cd) -> QWidget* {
        if (!tt.kho()) return nullptr;
        return new ManHinhCaiDat(tt.camera(), *tt.kho(), tt.dongBo(), tt.saoLuu(), cd);
    });
}

// Refuses while any worker writes into the current folder, or while the coordinator is not idle.
// Otherwise it moves the store, then refreshes the counts and the disk check and builds a message.
// A refusal carries a reason and the old folder; success carries only a message.
ManHinhCaiDatLanDau::KetQuaDoiKho KorvanePackApp::doiKhoLanDau(TrangThaiApp& tt, CaiDat& cd, const QString& thuMuc) {
    KhoDuLieu* kho = tt.kho();
    // With no store the result is empty (no error, no message), so the wizard stores the chosen
    // folder in settings without moving anything.
    if (!kho) return {};
    const QString cu = kho->thuMucGoc();
    const auto tuChoi = [&](const QString& viSao) -> ManHinhCaiDatLanDau::KetQuaDoiKho {
        return {QStringLiteral("Chưa chuyển được sang thư mục này: %1. Vẫn dùng thư mục cũ (%2).").arg(viSao, cu), {}};
    };
    // Each of these writes into the store's folder from a worker: the folder moves between their runs.
    if (tt.dongBo() && tt.dongBo()->dangChay())
        return tuChoi(QStringLiteral("đang lấy đơn từ nền tảng. Đợi vài giây rồi chọn lại thư mục này"));
    if (tt.viecNen() && tt.viecNen()->dangChay())
        return tuChoi(
            QStringLiteral("đang kiểm tra video quay dở và dọn video cũ trong thư mục đang dùng (xem dòng "
                           "trạng thái bên trái). Đợi xong rồi chọn lại thư mục này"));
    // Any coordinator state other than idle refuses, not just an active recording.
    if (BoDieuPhoi* dp = tt.dieuPhoi(); dp && dp->trangThai() != BoDieuPhoi::TrangThai::nghi)
        return tuChoi(
            QStringLiteral("đang quay hoặc đang lưu video vào thư mục đang dùng. Đợi lưu xong rồi chọn lại "
                           "thư mục này"));
    // The retention days travel with the move.
    const ChuyenThuMucGoc::KetQua kq = ChuyenThuMucGoc::chuyen(*kho, thuMuc, cd.soNgayGiu());
    if (kq.loi) return tuChoi(*kq.loi);
    // Choosing the folder already in use moves nothing and yields an empty result, which again
    // means no error and no message.
    if (kho->thuMucGoc() == cu) return {};
    // Counts are read back from the store after the move, so they reflect the orders it now holds.
    tt.datSoDon(int(kho->donTheoId().size()));
    tt.datSoVideo(int(kho->videoTheoId().size()));
    // The free space shown before recording is that of the folder the videos now go to.
    if (BoDieuPhoi* dp = tt.dieuPhoi()) dp->kiemTraTruocKhiQuay();
    QString chu = QStringLiteral("Đã chuyển sang thư mục này: từ giờ video, đơn và nhật ký ghi vào đây");
    // The copied-orders clause appears only for a positive count, e.g. 12 gives a "12 ..." clause;
    // the old-folder log count is always appended, even when zero.
    if (kq.soDonDaChep > 0) chu += QStringLiteral("; %1 đơn đã lấy về được chép sang").arg(kq.soDonDaChep);
    chu += QStringLiteral(". %1 dòng nhật ký ghi từ lúc mở ứng dụng tới giờ vẫn nằm trong thư mục cũ (%2).")
               .arg(kq.soDongNhatKyCu)
               .arg(cu);
    return {std::nullopt, chu};
}

void KorvanePackApp::dongTheoTinHieu() {
    // close can be refused by the frame's event filter while a recording is being saved; a true
    // result means the window is gone and the loop is ended directly.
    if (cuaSo_->close()) {
        // A dialog of its own may still be open; the program ends all the same.
        QCoreApplication::quit();
        return;
    }
    // Held back while the running recording is saved. Once the coordinator is idle again, saved or not, the
    // close goes through: the session is ending, and a file without a record is taken in at the next start.
    if (choDongTheoTinHieu_) return;
    BoDieuPhoi* dp = trangThai_->dieuPhoi();
    // With no coordinator there is nothing to wait for; the flag stays false, so a later signal
    // tries the close again.
    if (!dp) return;
    choDongTheoTinHieu_ = true;
    // Queued so the close runs after the coordinator's own state handling has returned. The
    // connection stays for the window's life and retries on every state change until an idle close
    // succeeds.
    QObject::connect(
        dp, &BoDieuPhoi::trangThaiChanged, cuaSo_.get(),
        [this, dp] {
            if (dp->trangThai() == BoDieuPhoi::TrangThai::nghi && cuaSo_->close()) QCoreApplication::quit();
        },
        Qt::QueuedConnection);
}

void KorvanePackApp::tacVuKhoiDong() {
    khoiDong_->chay();
}

// Returns the event loop's exit code, which is 1 after the store-error box is dismissed.
int KorvanePackApp::chay() {
    hien();
    return QApplication::exec();
}

void KorvanePackApp::hien() {
    cuaSo_->resize(1360, 860);
    if (QScreen* man = QGuiApplication::primaryScreen()) {
        const QRect vung = man->availableGeometry();
        // The size is clamped to the screen and then raised to the minimum. E.g. an available
        // 1280×720 gives 1280×720, while 1024×600 gives 1100×700, which is larger than the screen.
        cuaSo_->resize(cuaSo_->size().boundedTo(vung.size()).expandedTo(cuaSo_->minimumSize()));
        cuaSo_->move(vung.center() - QPoint(cuaSo_->width() / 2, cuaSo_->height() / 2));
    }
    cuaSo_->show();
    // A zero-delay timer runs start-up on the first pass of the event loop after the window is
    // shown; the window as context drops it if the window is destroyed first.
    QTimer::singleShot(0, cuaSo_.get(), [this] { tacVuKhoiDong(); });
}
