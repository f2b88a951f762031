#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "core/CongCheDoDieuPhoi.h"
#include "store/BanGhiVideo.h"
#include "store/DonHang.h"
#include "store/LoaiVideo.h"

// What the packing and returns stations use of the recording coordinator on top of its mode: the fields they
// show with the change of each, the codes and buttons they hand it, and each saved record. The coordinator
// implements it. Every call is made, and every signal delivered, on the GUI thread.
class CongDieuPhoiTram : public CongCheDoDieuPhoi {
    Q_OBJECT
public:
    using KhiXong = std::function<void()>;
    using KhiLuu = std::function<void(std::optional<BanGhiVideo>)>;

    explicit CongDieuPhoiTram(QObject* parent = nullptr) : CongCheDoDieuPhoi(parent) {}
    ~CongDieuPhoiTram() override = default;

    virtual const std::optional<DonHang>& donHienTai() const = 0;
    virtual void datDonHienTai(std::optional<DonHang> v) = 0;
    // Whether the current order's recording was saved as a record; a refused or failed one was not, and the
    // stations must not show such an order as done. Changes with donHienTaiChanged.
    virtual bool donHienTaiDaLuu() const = 0;
    virtual const QString& maHienTai() const = 0;
    virtual const std::optional<QString>& canhBao() const = 0;
    virtual const std::optional<QString>& thongBao() const = 0;
    // Whether the notice tells of a failure, to be shown in the failure colour.
    virtual bool thongBaoLaLoi() const = 0;
    virtual const QStringList& serials() const = 0;
    virtual int soDaQuayHomNay() const = 0;
    // While the window waits to close for the recordings still being saved: how many are left. None otherwise.
    virtual std::optional<int> soVideoChoDong() const = 0;
    // The last code the camera read, until a station takes it.
    virtual const std::optional<QString>& maVuaQuet() const = 0;
    virtual void datMaVuaQuet(std::optional<QString> v) = 0;

    virtual void nhapMaTay(const QString& vanBan, KhiXong xong = {}) = 0;
    virtual void quayKhongMa() = 0;
    virtual bool batDauQuay(const QString& ma, LoaiVideo loai, const QString& nhan) = 0;
    // Stops the recording at its length limit, if it has reached it.
    virtual void kiemTraGioiHan(KhiXong xong = {}) = 0;
    virtual void ketThucQuay(KhiLuu xong = {}, KhiXong khiThaWriter = {}) = 0;

signals:
    void donHienTaiChanged();
    void maHienTaiChanged();
    void canhBaoChanged();
    void thongBaoChanged();
    void serialsChanged();
    void soDaQuayHomNayChanged();
    void maVuaQuetChanged();
    // Every saved record, whether the stop came from a button, a label, or the watchdog, once it is in the
    // store's map and journalled as finished; listeners must return at once.
    void daLuuVideo(const BanGhiVideo& banGhi);
};
