#include "store/ChuyenThuMucGoc.h"

#include <QDir>
#include <QFileInfo>
#include <limits>

#include "store/KhoDuLieu.h"
#include "store/LoiTep.h"

namespace {

bool cungThuMuc(const QString& a, const QString& b) {
    if (QDir::cleanPath(a) == QDir::cleanPath(b)) return true;
    const QString ta = QFileInfo(a).canonicalFilePath();
    return !ta.isEmpty() && ta == QFileInfo(b).canonicalFilePath();
}

}  // namespace

ChuyenThuMucGoc::KetQua ChuyenThuMucGoc::chuyen(KhoDuLieu& kho, const QString& moi, int soNgayGiu) {
    kho.luong_.kiem("ChuyenThuMucGoc::chuyen");
    KetQua kq;
    kq.thuMucCu = kho.thuMucGoc_;
    if (cungThuMuc(moi, kho.thuMucGoc_)) return kq;
    if (kho.daLuuVideoLanNay_) {
        kq.loi = QStringLiteral(
            "lần mở này đã lưu video vào thư mục đang dùng, và video phải nằm cùng thư mục với "
            "bản ghi của nó");
        return kq;
    }
    // The new folder as the next start would open it, beside the store and touching nothing of it.
    KhoDuLieu ben(moi, kho.dongHo_, kho.doDungLuong_);
    if (auto loi = ben.moKho()) {
        kq.loi = *loi;
        return kq;
    }
    ben.napTatCa(8, soNgayGiu);
    QList<DonHang> donDaDongBo;
    donDaDongBo.reserve(kho.donTheoId_.size());
    for (const DonHang& don : kho.donTheoId_) donDaDongBo.append(don);
    try {
        LoDon lo = ben.ghiDonDaDoi(ben.chupDon(), donDaDongBo);
        kq.soDonDaChep = lo.soDonGhi();
        ben.chiMucLo(lo, std::chrono::hours(1), std::numeric_limits<qsizetype>::max());
    } catch (const LoiTep& e) {
        kq.loi = QStringLiteral("không ghi được các đơn đã lấy về vào thư mục mới: ") + e.moTa();
        return kq;
    }

    // Written and read: the store turns to the new folder. Its old lock goes with the folder left behind.
    kq.soDongNhatKyCu = kho.nhatKy_.soDongDaGhi();
    kho.khoa_.doiVoi(ben.khoa_);
    kho.loiKhoa_.reset();
    kho.thuMucGoc_ = moi;
    std::swap(kho.donTheoId_, ben.donTheoId_);
    std::swap(kho.maToiId_, ben.maToiId_);
    std::swap(kho.videoTheoId_, ben.videoTheoId_);
    ++kho.phienBanDon_;
    kho.nhatKy_.doiThuMuc(moi + QStringLiteral("/data"));
    kho.nhatKy_.ghiNen(QStringLiteral("app_start"),
                       {{QStringLiteral("don"), QString::number(kho.donTheoId_.size())},
                        {QStringLiteral("video"), QString::number(kho.videoTheoId_.size())}});
    return kq;
}
