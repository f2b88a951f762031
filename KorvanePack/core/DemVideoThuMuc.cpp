#include "core/DemVideoThuMuc.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

std::optional<QDate> DemVideoThuMuc::KetQua::cuNhat() const {
    if (theoNgay.isEmpty()) return std::nullopt;
    return theoNgay.firstKey();
}

qint64 DemVideoThuMuc::KetQua::truocNgay(const QDate& moc) const {
    qint64 n = 0;
    for (auto it = theoNgay.cbegin(); it != theoNgay.cend() && it.key() < moc; ++it) n += it.value();
    return n;
}

DemVideoThuMuc::KetQua DemVideoThuMuc::dem(const QString& thuMucGoc) {
    KetQua kq;
    const QDir goc(thuMucGoc + QStringLiteral("/videos"));
    // Links are not followed: a link out of the folder leads to videos the folder does not hold.
    QDirIterator it(goc.path(), {QStringLiteral("*.mp4")}, QDir::Files | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo fi(it.nextFileInfo());
        if (fi.isSymLink() || !fi.isFile()) continue;
        QDate ngay = QDate::fromString(goc.relativeFilePath(fi.path()), QStringLiteral("yyyy/MM/dd"));
        if (!ngay.isValid()) ngay = fi.lastModified().date();
        ++kq.soVideo;
        ++kq.theoNgay[ngay];
    }
    return kq;
}

void DemVideoThuMuc::demNen(const QString& thuMucGoc, QObject* nguoiNhan, std::function<void(const KetQua&)> xong) {
    QPointer<QObject> nhan(nguoiNhan);
    QThreadPool::globalInstance()->start([thuMucGoc, nhan, xong = std::move(xong)]() mutable {
        KetQua kq = dem(thuMucGoc);
        // The receiver is only looked at on the GUI thread, the one place it could be deleted.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [nhan, kq = std::move(kq), xong = std::move(xong)] {
                if (nhan) xong(kq);
            },
            Qt::QueuedConnection);
    });
}
