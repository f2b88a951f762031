#pragma once

#include <QDate>
#include <QMap>
#include <QString>
#include <functional>
#include <optional>

class QObject;

// The video files a data folder already holds below "videos/", counted by the day each was filmed (its day folder
// yyyy/MM/dd, or its time of change when it lies elsewhere), so the owner who picks the folder learns how many
// there are, since when, and how many a retention would remove. A folder another installation filled may hold
// thousands on a slow drive: the count runs on a worker.
class DemVideoThuMuc {
public:
    struct KetQua {
        qint64 soVideo = 0;
        QMap<QDate, qint64> theoNgay;
        std::optional<QDate> cuNhat() const;
        // Those filmed on a day before moc.
        qint64 truocNgay(const QDate& moc) const;
    };

    static KetQua dem(const QString& thuMucGoc);
    // The same on a worker; xong runs on the GUI thread, and not at all once nguoiNhan (a GUI-thread object) is gone.
    static void demNen(const QString& thuMucGoc, QObject* nguoiNhan, std::function<void(const KetQua&)> xong);
};
