/*
 * Lays out the page shared by the stations and queues coordinator work onto the event loop of an
 * owning object.
 */
#include "stations/TrangTram.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "core/CongDieuPhoiTram.h"
#include "shell/KhungBo.h"

TrangTram dungTrangTram(QWidget* man) {
    auto* nen = KhungBo::phuNenTrang(man);
    auto* hang = new QHBoxLayout(nen);
    hang->setContentsMargins(20, 20, 20, 20);
    hang->setSpacing(18);
    auto* cotCamera = new QVBoxLayout;
    cotCamera->setSpacing(12);
    hang->addLayout(cotCamera, 1);
    return {hang, cotCamera};
}

void giaoViecDieuPhoi(QObject* chu, CongDieuPhoiTram* dieuPhoi, std::function<void(CongDieuPhoiTram&)> viec) {
    QPointer<CongDieuPhoiTram> dp = dieuPhoi;
    QMetaObject::invokeMethod(
        chu,
        [dp, viec = std::move(viec)] {
            // Checked when the task runs, not when it is queued, because the coordinator may be
            // destroyed in between; the work is then skipped.
            if (dp) viec(*dp);
        },
        Qt::QueuedConnection);
}
