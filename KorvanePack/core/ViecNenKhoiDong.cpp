/*
 * Runs the start-up work behind the desk in two steps. First, NhanVideoDoDang::chay runs on a
 * serial queue against the store's worker view. Each record it writes is posted back to the GUI
 * thread, where it goes into the store's memory. When the result arrives, the retention cleanup
 * starts, and its finish ends the work. dangChay_ is true from batDau until the cleanup's xong, so
 * a second batDau in that span does nothing. The status line changes only through datTrangThai.
 * The shared stop flag lets the destructor halt the worker between two files.
 */
#include "core/ViecNenKhoiDong.h"

#include <QCoreApplication>
#include <QLocale>
#include <QPointer>

#include "store/BanGhiVideo.h"
#include "store/DonDepVideo.h"
#include "store/DongHo.h"
#include "store/HangDoiTuanTu.h"
#include "store/KhoDuLieu.h"
#include "store/KhoNen.h"

namespace {

// Binary units, chosen by a 1 GiB threshold: 1610612736 bytes is 1.5 GB, 3145728 bytes is 3.0 MB,
// and anything under 1 GiB, 0 included, is shown in MB. The number uses the Vietnamese locale's
// separators.
QString dungLuong(qint64 soByte) {
    const QLocale vi(QLocale::Vietnamese, QLocale::Vietnam);
    if (soByte >= qint64(1) << 30) return vi.toString(double(soByte) / double(qint64(1) << 30), 'f', 1) + " GB";
    return vi.toString(double(soByte) / 1048576.0, 'f', 1) + " MB";
}

}  // namespace

ViecNenKhoiDong::ViecNenKhoiDong(KhoDuLieu& kho, QObject* parent)
    : QObject(parent),
      kho_(kho),
      donDep_(std::make_unique<DonDepVideo>(kho)),
      hang_(std::make_unique<HangDoiTuanTu>("korvane.pack.nhanvideo")) {
    // The status line speaks only once at least one file has been removed. The byte count of the
    // progress signal is not used here.
    connect(donDep_.get(), &DonDepVideo::tienDo, this, [this](qint64 soFile, qint64) {
        if (soFile > 0)
            datTrangThai(
                QStringLiteral("Đang dọn video cũ hơn %1 ngày… đã xoá %2 video.").arg(cauHinh_.soNgayGiu).arg(soFile));
    });
    // The cleanup's end is the end of the whole work: the final line is built from its result, and
    // clearing dangChay_ lets a later batDau run again.
    connect(donDep_.get(), &DonDepVideo::xong, this, [this] {
        const DonDepVideo::KetQua& kq = donDep_->ketQua();
        datTrangThai(chuCuoi(kq.soFile, kq.soByte, kq.loi));
        dangChay_ = false;
        emit daDonDep(kq.soFile, kq.soByte);
        emit xong();
    });
}

// The flag is set first, so the worker's per-file check answers false and chay stops before its
// next file. The queue is destroyed before the cleanup object it no longer needs.
ViecNenKhoiDong::~ViecNenKhoiDong() {
    dung_->store(true);
    hang_.reset();
    donDep_.reset();
}

// Repeating the same text emits nothing, so progress posts that produce identical text cost the
// window no repaint.
void ViecNenKhoiDong::datTrangThai(const QString& s) {
    if (s == trangThai_) return;
    trangThai_ = s;
    emit trangThaiDoi();
}

// Up to two sentences are joined by a space: the removal count, then the interrupted-cleanup note.
// When cleanup is not enabled and neither sentence applies, the line either reports the choice
// made since start-up or asks for one. For example, soFile 0, no error, xoaVideoCu false and a
// choice of 30 gives the "Đã chọn giữ video 30 ngày" text. With cleanup enabled and nothing
// removed, the result is empty.
QString ViecNenKhoiDong::chuCuoi(qint64 soFile, qint64 soByte, const std::optional<QString>& loi) const {
    QString chu;
    if (soFile > 0)
        chu = QStringLiteral("Đã xoá %1 video cũ hơn %2 ngày (%3).")
                  .arg(soFile)
                  .arg(cauHinh_.soNgayGiu)
                  .arg(dungLuong(soByte));
    if (loi)
        chu += (chu.isEmpty() ? QString() : QStringLiteral(" ")) +
               QStringLiteral("Dọn video cũ dừng giữa chừng (%1); lần mở sau làm tiếp.").arg(*loi);
    if (!cauHinh_.xoaVideoCu && chu.isEmpty())
        chu = soNgayDaChonSau_
                  ? QStringLiteral("Đã chọn giữ video %1 ngày: video cũ hơn được dọn từ lần mở ứng dụng sau.")
                        .arg(*soNgayDaChonSau_)
                  : QStringLiteral("Chưa chọn số ngày giữ video nên chưa xoá video cũ nào (Cài đặt › Lưu trữ).");
    return chu;
}

// Only matters while cleanup is off. During a run it just stores the choice, and the finishing
// handler's chuCuoi picks it up. Afterwards the line is rebuilt at once, keeping the last cleanup
// error.
void ViecNenKhoiDong::daChonSoNgayGiu(int soNgayGiu) {
    if (cauHinh_.xoaVideoCu) return;
    soNgayDaChonSau_ = soNgayGiu;
    if (!dangChay_) datTrangThai(chuCuoi(0, 0, donDep_->ketQua().loi));
}

// The store's worker view is copied out here on the GUI thread, and the worker uses only that copy
// and values captured by value.
void ViecNenKhoiDong::batDau(CauHinh cauHinh) {
    if (dangChay_) return;
    dangChay_ = true;
    cauHinh_ = std::move(cauHinh);
    KhoNen nen = kho_.khoNen();
    QPointer<ViecNenKhoiDong> toi(this);
    // Everything posted from the worker goes through the application object and finds this one on the GUI thread,
    // the only place it could be deleted; records posted before the result land before it.
    const auto guiVe = [toi](std::function<void(ViecNenKhoiDong&)> viec) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [toi, viec = std::move(viec)] {
                if (toi) viec(*toi);
            },
            Qt::QueuedConnection);
    };
    // Without a configured clock, the system clock is used. The stop flag travels as a shared
    // pointer, so it outlives this object if the worker is still running.
    hang_->guiBatDongBo([nen = std::move(nen), dongHo = cauHinh_.dongHo ? cauHinh_.dongHo : &DongHo::heThong(),
                         dung = dung_, guiVe]() mutable {
        // Counts files handed to the check callback. The posted number is the count before this
        // file, so the first file reports 0 done.
        int soDaKiem = 0;
        const NhanVideoDoDang::KetQua kq = NhanVideoDoDang::chay(
            nen, *dongHo,
            [guiVe](const BanGhiVideo& bg) {
                guiVe([bg](ViecNenKhoiDong& v) {
                    v.kho_.datVideo(bg);
                    if (v.cauHinh_.khiLuuXong) v.cauHinh_.khiLuuXong(bg);
                });
            },
            [&](const QString&) {
                // After the destructor raised the flag, every later file is refused and chay
                // leaves the rest for the next start.
                if (dung->load()) return false;
                const int so = soDaKiem++;
                guiVe([so](ViecNenKhoiDong& v) {
                    v.datTrangThai(
                        QStringLiteral("Đang kiểm tra video quay dở tìm thấy lúc mở ứng dụng… đã xong %1.").arg(so));
                });
                return true;
            });
        nen.thaAnh();
        // Posted after every record post through the same queued path, so on the GUI thread all
        // records are in the store before nhanXong starts the cleanup.
        guiVe([kq](ViecNenKhoiDong& v) { v.nhanXong(kq); });
    });
}

// The daNhanVideo signal comes before the cleanup starts, and the cleanup runs only after the
// found recordings have their records, so it sees them.
void ViecNenKhoiDong::nhanXong(const NhanVideoDoDang::KetQua& kq) {
    datTrangThai(QString());
    emit daNhanVideo(kq);
    donDep_->chay(cauHinh_.soNgayGiu, cauHinh_.xoaVideoCu);
}
