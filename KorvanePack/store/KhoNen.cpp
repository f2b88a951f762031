/*
 * Implements the worker's view of the store: reads use its map copies, writes go through the
 * store's append function and journal, and this run's file names sit in a mutex-guarded set.
 */
#include "store/KhoNen.h"

#include <QDir>

#include "store/NhatKy.h"

void KhoNen::TepLanNay::them(const QString& duongDan) {
    QMutexLocker g(&khoa_);
    // Paths are normalised on both insert and lookup, so "v//a/../b.mp4" and "v/b.mp4" count as
    // one file.
    tep_.insert(QDir::cleanPath(duongDan));
}

bool KhoNen::TepLanNay::co(const QString& duongDan) const {
    QMutexLocker g(&khoa_);
    return tep_.contains(QDir::cleanPath(duongDan));
}

std::optional<DonHang> KhoNen::donTheoMa(const QString& ma) const {
    return don_.theoMa(ma_, ma);
}

bool KhoNen::laTepLanNay(const QString& duongDan) const {
    return tepLanNay_ && tepLanNay_->co(duongDan);
}

void KhoNen::thaAnh() {
    video_ = {};
    don_ = {};
    ma_ = {};
}

void KhoNen::ghiBanGhiVideo(const BanGhiVideo& video) {
    ghiBanGhiVideo(QList<BanGhiVideo>{video});
}

void KhoNen::ghiBanGhiVideo(const QList<BanGhiVideo>& cacVideo) {
    // An empty list writes nothing.
    if (!cacVideo.isEmpty()) ghiBanGhi_(cacVideo);
}

std::optional<QString> KhoNen::ghiNhatKy(const QString& suKien, const QMap<QString, QString>& chiTiet) {
    return nhatKy_->ghiCho(thuMucData_, suKien, chiTiet);
}
