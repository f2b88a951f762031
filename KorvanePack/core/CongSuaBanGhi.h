#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

#include "store/DonHang.h"
#include "store/KhaiBaoHoan.h"

// What the returns station and the reconciliation need of the editor of saved records: linking a video to its
// order afterwards, storing a returns declaration, and the serial comparison the declaration is judged by. A
// QObject, so a screen notices when the editor is gone. The editor implements it. Every call is made on the GUI
// thread.
class CongSuaBanGhi : public QObject {
    Q_OBJECT
public:
    // How a returned item's serial compares with the serials captured when its order was packed. The
    // numbers are the ones the verdict is known by.
    enum class KetLuanSerial : quint8 {
        khac = 0,          // the received serial is none of those sent
        khop = 1,          // it is one of them
        khongDoiChieu = 2  // nothing to compare: no order, no serial sent, or none received
    };
    struct DoiChieuSerial {
        KetLuanSerial ketLuan;
        QStringList daGui;  // the sent serials as they were recorded
    };

    explicit CongSuaBanGhi(QObject* parent = nullptr) : QObject(parent) {}
    ~CongSuaBanGhi() override = default;

    virtual void ganDon(const QString& id, const DonHang& don) = 0;
    // False when the record is unknown or the declaration could not be stored.
    virtual bool luuToKhaiHangHoan(const QString& id, const KhaiBaoHoan& khai) = 0;
    virtual DoiChieuSerial doiChieuSerial(const std::optional<QString>& orderId, const QString& serial) const = 0;
};
