#pragma once

#include <QList>
#include <QString>

// The retention cleanup's list "data/.don-dep.jsonl": every file a batch is about to remove is named here, and
// synced, before the first removal, so that a crash between the removals and the journal cannot lose one. Each
// line names the run ("lan"), its batch ("dot"), the record's id and the file's path. The list is outside data
// when it is read back: a file copied in from elsewhere, lines torn by a crash, or written by hand.
class DanhSachDonDep {
public:
    struct Muc {
        QString lan;
        QString dot;  // empty in lists of a version that journalled a run in one event
        QString id;
        QString filePath;
        qint64 bytes = 0;  // the record's, for a reader; the cleanup counts the record's own
    };

    explicit DanhSachDonDep(QString duongDan) : duongDan_(std::move(duongDan)) {}
    const QString& duongDan() const { return duongDan_; }

    // Appends the lines after what the list holds, synced. Throws LoiTep carrying the system's error number.
    void them(const QList<Muc>& cacMuc) const;
    // What the list names, in order, read as outside data: at most kSoByteToiDa bytes of it, a line longer than
    // kDongToiDa bytes passed over, and a line skipped that is no JSON object (torn, NUL bytes, nested past the
    // parser's limit) or lacks a run, an id or a path as text.
    QList<Muc> doc() const;
    // Removes the list; false when it is still there.
    bool xoa() const;

    static constexpr qsizetype kDongToiDa = 64 * 1024;
    // A batch names a few hundred files; a list this long was not written by the cleanup.
    static constexpr qint64 kSoByteToiDa = 16 * 1024 * 1024;

private:
    QString duongDan_;
};
