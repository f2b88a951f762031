#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <optional>

class HangDoiTuanTu;
class KhoDuLieu;

// The retention cleanup: removes the videos started more than the retention ago, behind the desk, a batch at a
// time, and journals every removed file exactly once whatever moment a crash comes.
//
// A batch (at most kSoTepMoiLo files, oldest first):
// 1. names its files in the list "data/.don-dep.jsonl", synced, before any of them goes. On a disk with no room
//    even for that, it first empties the files of the batch one at a time, each then synced, until the list takes
//    its lines: an emptied file is still there, so it counts as never removed until a list names it;
// 2. removes them, and syncs the folders they were in;
// 3. journals a "cleanup" event ("soFile", "soByte", the run "lan", the batch "dot") for each batch of the list
//    that has none yet, counting the listed files that are gone and that the rules below allow;
// 4. marks their records deleted, all in one write;
// 5. removes the list.
// A list left by a crash is taken through steps 3 to 5 when the next run starts, and again after every later
// batch until it can be: a disk that was full gets its room from the removals first. A batch that has its event
// only gets its records marked. A listed file counts only when it is gone (a file still there was never
// removed), its record is known and marked neither deleted nor kept for ever (records are marked after their
// batch's event, so a marked one was journalled already), the path is the record's file below "videos/" of the
// data folder in use, the record started more than the shortest retention ago, and no earlier line named the
// same record or file. A record whose folder was copied or moved since it was written names its file at the old
// place; the file at the same place below "videos/" of the folder in use is taken for it, as everywhere else.
//
// The disk work runs on a thread of its own, the event and the records on the journal's writer; the records in
// memory change only on the GUI thread, from what each batch hands back.
class DonDepVideo : public QObject {
    Q_OBJECT
public:
    struct KetQua {
        qint64 soFile = 0;  // files journalled as removed in this run, a crashed run's included
        qint64 soByte = 0;
        // Why the run stopped before the end: a file of the list, the journal or a record could not be written.
        std::optional<QString> loi;
    };

    static constexpr int kSoTepMoiLo = 500;
    // The shortest retention that removes anything; anything shorter is a damaged setting.
    static constexpr int kSoNgayGiuToiThieu = 7;

    // On the GUI thread, with the store it cleans, which must outlive it.
    explicit DonDepVideo(KhoDuLieu& kho, QObject* parent = nullptr);
    // Stops between two removals, lets the batch under way journal what it removed, and waits for it.
    ~DonDepVideo() override;

    // Takes care of what a crashed run left in the list, then, when xoaVideo, removes the videos started more than
    // soNgayGiu days ago. Returns at once; xong tells the end. Does nothing while a run is under way, or while the
    // store does not hold its folder's lock.
    void chay(int soNgayGiu, bool xoaVideo = true);
    bool dangChay() const { return dangChay_; }
    const KetQua& ketQua() const { return kq_; }

signals:
    // After each batch: what has been journalled so far.
    void tienDo(qint64 soFile, qint64 soByte);
    void xong();

private:
    struct TrenLuong;
    struct KetQuaViec;
    void nhanKetQua(const KetQuaViec& kq);
    void tiepLo();
    void ketThuc();

    KhoDuLieu& kho_;
    std::shared_ptr<std::atomic<bool>> dung_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<TrenLuong> trenLuong_;
    bool dangChay_ = false;
    KetQua kq_;
    QStringList ungVien_;  // ids of the records to remove, oldest first
    qsizetype tiep_ = 0;
    qint64 mocMs_ = 0;
    QString lan_;
    int dot_ = 0;
    // Last, so it finishes its batch before anything it uses goes.
    std::unique_ptr<HangDoiTuanTu> hang_;
};
