#pragma once

#include <QObject>
#include <QString>
#include <optional>

#include "core/CongSuaBanGhi.h"
#include "store/DonHang.h"
#include "store/KhaiBaoHoan.h"

class CongTiengBao;
class KhoDuLieu;

// Changes to records already saved: linking a video to its order afterwards, storing a returns declaration, and
// the serial comparison the declaration is judged by. Each change is appended as a new line and then replaces the
// record in memory, so a failed write leaves both the files and the map as they were. What the desk should read
// about a change goes out as a notice; the coordinator's notice line shows it.
class BoSuaBanGhi final : public CongSuaBanGhi {
    Q_OBJECT
public:
    BoSuaBanGhi(KhoDuLieu& kho, CongTiengBao& tieng, QObject* parent = nullptr);

    void ganDon(const QString& id, const DonHang& don) override;
    bool luuToKhaiHangHoan(const QString& id, const KhaiBaoHoan& khai) override;
    DoiChieuSerial doiChieuSerial(const std::optional<QString>& orderId, const QString& serial) const override;

signals:
    // A change went through and has something to say.
    void thongBaoMoi(const QString& vanBan);
    // A change could not be stored: a warning as well as a notice.
    void loiMoi(const QString& vanBan);

private:
    void baoLoi(const QString& vanBan);

    KhoDuLieu& kho_;
    CongTiengBao& tieng_;
};
