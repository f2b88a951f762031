#pragma once

#include <QObject>

// What a view that only switches the recording coordinator's mode needs of it: the mode with its change, and the
// recording state, so nothing takes the coordinator over in the middle of a recording. The stations' face
// (CongDieuPhoiTram) extends this one and the coordinator implements both, so every screen is handed the one
// object that records. Every call is made, and every signal delivered, on the GUI thread.
class CongCheDoDieuPhoi : public QObject {
    Q_OBJECT
public:
    enum class CheDo : quint8 { dongGoi, hangHoan, thuMay };
    Q_ENUM(CheDo)
    enum class TrangThai : quint8 { nghi, dangBatDau, dangQuay, dangDung };
    Q_ENUM(TrangThai)

    explicit CongCheDoDieuPhoi(QObject* parent = nullptr) : QObject(parent) {}
    ~CongCheDoDieuPhoi() override = default;

    virtual CheDo cheDo() const = 0;
    virtual void datCheDo(CheDo v) = 0;
    virtual TrangThai trangThai() const = 0;

signals:
    void cheDoChanged();
    void trangThaiChanged();
};
