#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "core/NhanVideoDoDang.h"

struct BanGhiVideo;
class DongHo;
class DonDepVideo;
class HangDoiTuanTu;
class KhoDuLieu;

// The start-up work that runs behind the desk, in this order: the recordings the last run left without a record
// (each file checked and fingerprinted, seconds apiece, thousands of them in a folder whose data was lost), then
// the retention cleanup, which must see the records the first step wrote. The desk takes scans meanwhile; what is
// under way, and how far it got, is said in trangThai for the window's status line. Lives on the GUI thread; the
// store must outlive it.
class ViecNenKhoiDong : public QObject {
    Q_OBJECT
public:
    struct CauHinh {
        // The coordinator's clock, for the ids of the records written; the system's when none.
        const DongHo* dongHo = nullptr;
        // Each record written, on the GUI thread, after the store's memory has it.
        std::function<void(const BanGhiVideo&)> khiLuuXong;
        int soNgayGiu = 0;
        // Whether the owner has chosen how long videos are kept: until then nothing is removed, and what a
        // crashed cleanup left is still journalled.
        bool xoaVideoCu = false;
    };

    explicit ViecNenKhoiDong(KhoDuLieu& kho, QObject* parent = nullptr);
    // Stops between two files, lets the one being written finish, and waits for it.
    ~ViecNenKhoiDong() override;

    void batDau(CauHinh cauHinh);
    // The owner has chosen how long videos are kept since this work began: what it left in place is removed from
    // the next start on, and the status line says so instead of asking for the choice.
    void daChonSoNgayGiu(int soNgayGiu);
    bool dangChay() const { return dangChay_; }
    const QString& trangThai() const { return trangThai_; }

signals:
    void trangThaiDoi();
    void daNhanVideo(const NhanVideoDoDang::KetQua& kq);
    void daDonDep(qint64 soFile, qint64 soByte);
    void xong();

private:
    void datTrangThai(const QString& s);
    QString chuCuoi(qint64 soFile, qint64 soByte, const std::optional<QString>& loi) const;
    void nhanXong(const NhanVideoDoDang::KetQua& kq);

    KhoDuLieu& kho_;
    CauHinh cauHinh_;
    bool dangChay_ = false;
    std::optional<int> soNgayDaChonSau_;
    QString trangThai_;
    std::shared_ptr<std::atomic<bool>> dung_ = std::make_shared<std::atomic<bool>>(false);
    std::unique_ptr<DonDepVideo> donDep_;
    // Last, so it finishes the file under way before anything it uses goes.
    std::unique_ptr<HangDoiTuanTu> hang_;
};
