#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

struct BanGhiVideo;
class DongHo;
class KhoDuLieu;
class KhoNen;
class NhatKy;

// The recordings a crash, a power cut or a failed stop left without a record. The fragmented file of such a
// recording plays up to about its last second, but nothing in the program can find it until a record names
// it: at start-up, before the camera opens, each one is judged like a finished recording and gets the record
// and the journal line a clean stop would have written, or the "rec_hong" line when it does not play.
//
// Pairing: the journal is read in order. Recordings never overlap within a run, so a "rec_start" is closed
// by the next "rec_finish" or "rec_hong" with its code; a "rec_start" or "app_start" that comes first means
// it never finished. A closing line that finds no running recording is one this step wrote at an earlier
// start, and it closes the oldest unfinished recording with its code. Every start line is paired with one
// file, its own: the one its "file" names, or, for a line written before it carried one, the newest file of
// its kind and safe code named at most a minute before the line that no later line took. An unfinished
// recording gets its start line's file, unless a record or a "rec_hong" line already names it.
//
// A file in its day's folder that this program named and that no record and no start line explains (its start
// line never reached the disk) is taken in the same way, with the code and the time of its name. Only names the
// program's own naming gives back are taken.
//
// A record made here says so: when the file was found and its fingerprint taken (foundAt), and whether the code
// and start came from the journal or from the name (foundFrom). It names no camera and no shop: neither is known
// of a recording that was never saved, and the caption in its frames shows what was filmed.
class NhanVideoDoDang {
public:
    struct DoDang {
        QString ma;
        QString orderId;
        QString kind;      // "pack" or "return", as journalled
        QDateTime batDau;  // UTC, the time of the "rec_start" line
        // The run it was filmed in then closed the program normally: its save failed (a full disk, a record the
        // store refused); it was not cut short by a stop of the program.
        bool luuHong = false;
    };
    struct KetQua {
        int soGiu = 0;        // records written for recordings cut short by a stop of the program
        int soLuuHong = 0;    // records written for recordings whose save failed while the program went on
        int soKhongDong = 0;  // of files no journal line explained, records written
        int soHong = 0;  // files that failed the video check
        int soLoi = 0;   // files left for the next start: unreadable, or the record could not be appended
    };

    // The recordings of the journal that never finished, oldest first.
    static QList<DoDang> timTrongNhatKy(const NhatKy& nhatKy);

    // Judges and records every unfinished recording whose file is found. `khiLuuXong` gets each record
    // written, as the coordinator's after-save hook does. The records' ids take their time from dongHo, the
    // coordinator's clock, as the ids of the records it writes itself do.
    //
    // Checking and fingerprinting the files takes seconds each, so this runs on a worker, on the store's worker
    // view: `khiLuuXong` is then called on that worker, and what it changes in memory it hands to the GUI thread.
    // A file this run named for a recording is never taken: the desk records while this runs. `khiKiemTep` is told
    // each file before it is judged; once it answers false the rest are left for the next start.
    using KhiKiemTep = std::function<bool(const QString& duongDan)>;
    static KetQua chay(KhoNen& kho, const DongHo& dongHo,
                       const std::function<void(const BanGhiVideo&)>& khiLuuXong = {},
                       const KhiKiemTep& khiKiemTep = {});
    // The same on the GUI thread, waiting for every write: each record is put into the store's memory before
    // `khiLuuXong` gets it.
    static KetQua chay(KhoDuLieu& kho, const DongHo& dongHo,
                       const std::function<void(const BanGhiVideo&)>& khiLuuXong = {});

    // What the packer is told once after start-up; absent when nothing was found.
    static std::optional<QString> thongBao(const KetQua& kq);

    // The longest gap between naming a recording's file and journalling its start.
    static constexpr qint64 kLechToiDaMs = 60'000;

    // What a record made here has in foundFrom.
    static inline const QString kNguonDongBatDau = QStringLiteral("rec_start");
    static inline const QString kNguonTenTep = QStringLiteral("fileName");
    // The "app_start" detail that says the run before closed the program normally.
    static constexpr const char* kKhoaLanTruoc = "lanTruoc";
    static inline const QString kLanTruocDong = QStringLiteral("dong");
};
