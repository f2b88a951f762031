#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "store/BanGhiVideo.h"
#include "store/BangDonDaNap.h"
#include "store/BangManh.h"
#include "store/DonHang.h"

class DongHo;
class NhatKy;

// The store as a worker thread may use it: the maps as they were when this was taken, read without a lock, and
// the store's writes (a record appended to the month file, an event journalled) made on the journal's writer
// in turn with everything else, the worker waiting for each. Taken on the GUI thread by KhoDuLieu::khoNen while
// the store holds its folder's lock; once the store has moved to another folder, every write is refused. The
// store's own maps change only on the GUI thread, from what the worker hands back there.
//
// The store must outlive every worker given one of these.
class KhoNen {
public:
    // Every recording's file the store has named in this run, shared between threads.
    class TepLanNay {
    public:
        void them(const QString& duongDan);
        bool co(const QString& duongDan) const;

    private:
        mutable QMutex khoa_;
        QSet<QString> tep_;
    };

    const QString& thuMucGoc() const { return thuMucGoc_; }
    QString thuMucVideo() const { return thuMucGoc_ + QStringLiteral("/videos"); }
    const QHash<QString, BanGhiVideo>& videoTheoId() const { return video_; }
    const BangDonDaNap& donTheoId() const { return don_; }
    std::optional<DonHang> donTheoMa(const QString& ma) const;
    // For reading its events; its writes are the store's, below.
    const NhatKy& nhatKy() const { return *nhatKy_; }
    const DongHo& dongHo() const { return *dongHo_; }
    // Whether this run has named that file for a recording: such a file may be being written right now.
    bool laTepLanNay(const QString& duongDan) const;
    // Lets go of the maps, so that the GUI thread's next change of its own does not have to copy them.
    void thaAnh();

    // Appends the records to the current month's recordings file in one write and one sync. Throws LoiTep.
    void ghiBanGhiVideo(const BanGhiVideo& video);
    void ghiBanGhiVideo(const QList<BanGhiVideo>& cacVideo);
    // Journals one event; its error, if any, once it is on the disk (or refused).
    std::optional<QString> ghiNhatKy(const QString& suKien, const QMap<QString, QString>& chiTiet);

private:
    friend class KhoDuLieu;
    KhoNen() = default;

    QString thuMucGoc_;
    QString thuMucData_;
    // The store's append of record lines to its month file, on the journal's writer.
    std::function<void(const QList<BanGhiVideo>&)> ghiBanGhi_;
    NhatKy* nhatKy_ = nullptr;
    const DongHo* dongHo_ = nullptr;
    std::shared_ptr<const TepLanNay> tepLanNay_;
    QHash<QString, BanGhiVideo> video_;
    BangDonDaNap don_;
    BangManh<QString> ma_;
};
