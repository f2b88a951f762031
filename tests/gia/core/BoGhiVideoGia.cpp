#include "gia/core/BoGhiVideoGia.h"

#include <thread>

// Every requested path is logged before khongTaoDuoc is checked, so a refused creation still
// counts as an attempt but does not raise soLanTao.
BoGhiVideo::Tao BoGhiVideoGia::taoVoi(std::shared_ptr<DieuKhien> dk) {
    return [dk](const QString& duongDan) -> std::unique_ptr<BoGhiVideo> {
        std::lock_guard lk(dk->khoa);
        dk->duongDan.append(duongDan);
        if (dk->khongTaoDuoc) return nullptr;
        ++dk->soLanTao;
        return std::make_unique<BoGhiVideoGia>(dk);
    };
}

BoGhiVideo::TaoChuaCoFile BoGhiVideoGia::taoChuaCoFileVoi(std::shared_ptr<DieuKhien> dk) {
    return [dk]() -> std::unique_ptr<BoGhiVideo> {
        std::lock_guard lk(dk->khoa);
        ++dk->soLanTaoChuaCoFile;
        return std::make_unique<BoGhiVideoGia>(dk, false);
    };
}

// A second moFile on the same writer returns false without logging its path.
bool BoGhiVideoGia::moFile(const QString& duongDan) {
    std::lock_guard lk(dk_->khoa);
    if (coFile_) return false;
    dk_->duongDan.append(duongDan);
    if (dk_->khongTaoDuoc) return false;
    coFile_ = true;
    return true;
}

bool BoGhiVideoGia::themDauVao(int rong, int cao, int64_t bitrate, double) {
    std::lock_guard lk(dk_->khoa);
    if (dk_->tuChoiDauVao) return false;
    kt_ = QSize(rong, cao);
    dk_->kichThuoc.append(kt_);
    dk_->bitrate.append(bitrate);
    return true;
}

bool BoGhiVideoGia::batDau() {
    std::lock_guard lk(dk_->khoa);
    if (!coFile_) return false;
    if (dk_->batDauLoi) {
        tt_ = TrangThai::thatBai;
        loi_ = *dk_->batDauLoi;
        return false;
    }
    tt_ = TrangThai::dangGhi;
    return true;
}

BoGhiVideo::TrangThai BoGhiVideoGia::trangThai() const {
    std::lock_guard lk(dk_->khoa);
    // hongNgay makes a recording writer report failure at once, though tt_ itself only changes in
    // ketThuc.
    if (tt_ == TrangThai::dangGhi && dk_->hongNgay) return TrangThai::thatBai;
    return tt_;
}

QString BoGhiVideoGia::loi() const {
    std::lock_guard lk(dk_->khoa);
    if (tt_ == TrangThai::dangGhi && dk_->hongNgay) return *dk_->hongNgay;
    return loi_;
}

BoGhiVideo::KetQuaThem BoGhiVideoGia::themKhung(const QImage& anh, std::chrono::microseconds pts) {
    std::lock_guard lk(dk_->khoa);
    if (anh.size() != kt_) return KetQuaThem::tuChoi;
    if (dk_->chuaSan) return KetQuaThem::chuaSan;
    // While dayDenKhiCho is positive, each frame needs a fresh successful choChoTrong. With a
    // value of 2, the first two frames each use up one wait, and after that frames pass without
    // waiting.
    if (dk_->dayDenKhiCho > 0) {
        if (!daCho_) return KetQuaThem::chuaSan;
        daCho_ = false;
        --dk_->dayDenKhiCho;
    }
    if (dk_->tuChoiTiep > 0) {
        --dk_->tuChoiTiep;
        return KetQuaThem::tuChoi;
    }
    dk_->ptsDaNhan.append(pts.count());
    return KetQuaThem::daNhan;
}

bool BoGhiVideoGia::choChoTrong(std::chrono::steady_clock::time_point) {
    std::lock_guard lk(dk_->khoa);
    ++dk_->soLanCho;
    if (tt_ != TrangThai::dangGhi || dk_->chuaSan) return false;
    daCho_ = true;
    return true;
}

void BoGhiVideoGia::ketThuc(std::function<void()> xong) {
    {
        std::lock_guard lk(dk_->khoa);
        ++dk_->soLanKetThuc;
        // Only a writer still recording changes state here, and hongNgay takes precedence over
        // hongKhiKetThuc.
        if (tt_ == TrangThai::dangGhi) {
            if (dk_->hongNgay) {
                tt_ = TrangThai::thatBai;
                loi_ = *dk_->hongNgay;
            } else if (dk_->hongKhiKetThuc) {
                tt_ = TrangThai::thatBai;
                loi_ = *dk_->hongKhiKetThuc;
            } else {
                tt_ = TrangThai::hoanTat;
            }
        }
    }
    // Like the real writer, completion arrives on another thread.
    std::thread([xong = std::move(xong)] {
        if (xong) xong();
    }).detach();
}
