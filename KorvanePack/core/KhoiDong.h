#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

#include "core/TrangThaiApp.h"

class CaiDat;
class CongDongBo;
class CongSaoLuu;
class CumDieuPhoi;
class DongHo;
class KhoDuLieu;

// The start-up sequence: it builds the long-lived services in a fixed order (data store, recording
// coordinator, sync engine, backup), wires the backup into the coordinator, starts the work behind the desk (taking
// in the recordings the last run left without a record, then deleting expired videos once the owner has chosen how
// long to keep them), checks the disk and schedules the opening of the camera, printing one console line per step
// and one more when the recordings left behind have been looked at.
//
// What each service is made of is the application's choice, handed in through DichVu: the sync engine and the
// backup live in libraries above this one and are seen here only through their interfaces. A piece that is
// not given is skipped.
class KhoiDong : public QObject {
    Q_OBJECT
public:
    struct DichVu {
        // The coordinator with its camera engine and sound player.
        std::function<std::shared_ptr<CumDieuPhoi>(KhoDuLieu&, CaiDat&)> taoDieuPhoi;
        // The sync engine, built with its loop not yet started; the sequence starts it.
        std::function<std::shared_ptr<CongDongBo>(KhoDuLieu&, CaiDat&)> taoDongBo;
        // The backup, which gets every record the coordinator saves.
        std::function<std::shared_ptr<CongSaoLuu>(KhoDuLieu&, CaiDat&)> taoSaoLuu;
        std::function<TrangThaiApp::QuyenCamera()> docQuyenCamera;
        // The coordinator's clock, for the records start-up writes itself; the system's when none.
        DongHo* dongHo = nullptr;
        // One console line; by default standard output, flushed line by line.
        std::function<void(const QString&)> in;
    };

    static inline const char* kTienTo = "[Korvane] ";
    // The pause between the end of start-up and the camera opening, so the window settles first.
    static constexpr int kHenMoCameraMs = 400;

    KhoiDong(TrangThaiApp& trangThai, CaiDat& caiDat, DichVu dichVu, QObject* parent = nullptr);

    // Starts the sequence once per application state; later calls return at once.
    void chay();

    // Standard output, one flushed line each.
    static void inRaManHinh(const QString& dong);

signals:
    // The data folder is held by another running instance: nothing has been written and the sequence stopped.
    void khongMoDuocKho(const QString& loi);
    void daXong();

private:
    void chayCacBuoc();
    void in(const QString& chu);

    TrangThaiApp& trangThai_;
    CaiDat& caiDat_;
    DichVu dv_;
};
