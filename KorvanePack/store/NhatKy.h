#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "store/HangDoiTuanTu.h"
#include "store/LuongChay.h"

class DongHo;
class QObject;
namespace simdjson::dom {
class object;
}

// The hash-chained journal "data/app.log.jsonl": each line carries the hash of the line before it, so a
// line changed, removed or slipped in afterwards breaks the chain there. It writes only while the data
// folder's lock is held: the store that owns the lock is asked before every write and every repair.
// Every line is written, and synced, by the journal's own writer thread, in the order the events were sent:
// on a slow disk a sync takes seconds, and the window must not wait for one. The store's appends to its month
// files run on that thread too, so a record and the event that tells of it reach the disk in that order.
class NhatKy {
public:
    struct KetQuaKiemTra {
        bool ok = false;
        qint64 soDong = 0;
        std::optional<qint64> dongGay;
    };
    // Absent when the lock is held; otherwise the Vietnamese text saying why nothing may be written.
    using DamBaoKhoa = std::function<std::optional<QString>()>;

    // One event read back: a view of its parsed line in the reading thread's parser, valid only inside the
    // call it is handed to and only until JSON is parsed again on that thread.
    class SuKienDoc {
    public:
        QString ten() const;
        // Its "ts"; absent when that is not an ISO 8601 time.
        std::optional<QDateTime> luc() const;
        // False when the line carries no "detail" object.
        bool coChiTiet() const { return chiTiet_ != nullptr; }
        // A text of its "detail"; empty when missing or not text.
        QString chiTiet(std::string_view khoa) const;

    private:
        friend class NhatKy;
        SuKienDoc(std::string_view ten, const simdjson::dom::object& dong, const simdjson::dom::object* chiTiet)
            : ten_(ten), dong_(dong), chiTiet_(chiTiet) {}
        std::string_view ten_;
        const simdjson::dom::object& dong_;
        const simdjson::dom::object* chiTiet_;
    };

    // Touches no file. The clock gives each line its time.
    NhatKy(QString thuMucData, DongHo& dongHo, DamBaoKhoa damBaoKhoa);
    NhatKy(const NhatKy&) = delete;
    NhatKy& operator=(const NhatKy&) = delete;

    const QString& duongDan() const { return duongDan_; }
    // Points the journal at another data folder, before anything was written there by this run: the chain
    // goes on from that folder's own last line.
    void doiThuMuc(const QString& thuMucData);

    // Appends one event chained to the last line written, and returns once it is on the disk. A failure leaves
    // the chain where it was and is kept in loiGhi() until the next good write. The event takes its time, and the
    // lock is asked for, on the calling thread (the one the journal lives on) when it is sent.
    void ghi(const QString& suKien, const QMap<QString, QString>& chiTiet = {});
    // The same, returning at once: the line is written after everything sent before it.
    void ghiNen(const QString& suKien, const QMap<QString, QString>& chiTiet = {});
    // A store write (viec, which returns its error text, if any) and then, only if it succeeded, the event that
    // tells of it, both on the writer after everything sent before. khiXong gets viec's error on the GUI thread,
    // and is not run once nguoiNhan (a GUI-thread object) is gone.
    using ViecGhi = std::function<std::optional<QString>()>;
    using KhiGhiXong = std::function<void(std::optional<QString>)>;
    void ghiNenSau(ViecGhi viec, const QString& suKien, const QMap<QString, QString>& chiTiet, QObject* nguoiNhan,
                   KhiGhiXong khiXong);
    // Runs viec on the writer after everything sent before, and returns when it is done (its exception, if any,
    // thrown here).
    void chayTrenHangGhi(const std::function<void()>& viec);
    // The ways in of a worker the store has handed its folder to (KhoNen), from any thread: each waits for its
    // turn on the writer and runs only while the journal still writes into thuMucData, which it does only while
    // the store holds that folder's lock; once the store has moved on, viec is not run and LoiTep is thrown, and
    // the event is refused with its reason.
    void chayTrenHangGhiCho(const QString& thuMucData, const std::function<void()>& viec);
    std::optional<QString> ghiCho(const QString& thuMucData, const QString& suKien,
                                  const QMap<QString, QString>& chiTiet);
    // Lines written into the folder the journal is on since it was pointed there (since the start, or the last
    // doiThuMuc).
    qint64 soDongDaGhi() const;
    // The same, returning at once; viec must not throw.
    void chayNen(std::function<void()> viec);
    // Returns once every line sent so far is written (or failed).
    void choGhiXong() const;
    void napVanTayCuoi();
    KetQuaKiemTra kiemTra() const;

    // What the whole-journal check needs, taken on the journal's own thread, where no line is ever half
    // written: its path and its length then. The check reads only those bytes, by path, touching nothing of
    // the journal object, so it may run on any thread while the journal goes on writing; a line added after
    // the snapshot is not part of the verdict.
    struct AnhKiemTra {
        QString duongDan;
        qint64 soByte = -1;  // unknown: the file as it is when read
    };
    AnhKiemTra chupDeKiemTra() const;
    static KetQuaKiemTra kiemTra(const AnhKiemTra& anh);
    // The check on a worker thread; khiXong runs on the GUI thread, and not at all once nguoiNhan (a GUI-thread
    // object) is gone.
    using KhiKiemXong = std::function<void(KetQuaKiemTra)>;
    static void kiemTraNen(AnhKiemTra anh, QObject* nguoiNhan, KhiKiemXong khiXong);

    // Hands moiSuKien every event named in cacTen, in the order written, reading the journal whole and
    // bounded as outside data: a line longer than kDongToiDa bytes (its line feed not counted) is passed over
    // unread, a line is looked at only when it names its event as the program writes it ("event":"name"), and
    // one that does not parse (torn, a NUL byte in it, nested deeper than the check allows, an integer past 64
    // bits, a byte-order mark before it) is skipped. Of two keys of one name the last is read, as the check
    // hashes it. A journal that is not a regular file is not read.
    void docSuKien(std::initializer_list<std::string_view> cacTen,
                   const std::function<void(const SuKienDoc&)>& moiSuKien) const;

    // As of the last line the writer finished.
    QString vanTayDongTruoc() const;
    std::optional<QString> loiGhi() const;

    // For a journal built on one thread and handed, with its store, to the thread it then lives on.
    void ganVaoLuongNay() { luong_.ganVaoLuongNay(); }

    // Lines longer than this are not ours: the program's own lines stay far below it.
    static constexpr qsizetype kDongToiDa = 64 * 1024;

private:
    struct DongCho;
    DongCho chuanBi(const QString& suKien, const QMap<QString, QString>& chiTiet);
    DongCho chuanBiDong(const QString& suKien, const QMap<QString, QString>& chiTiet) const;
    void guiLenHang(std::function<void()> viec, bool choXong);
    std::optional<QString> ghiTrenHang(const DongCho& dong);
    void boQua(const QString& lyDo);
    void napVanTayCuoiTrenHang(bool coKhoa);

    QString thuMucData_;
    QString duongDan_;
    DongHo& dongHo_;
    DamBaoKhoa damBaoKhoa_;
    LuongChay luong_;
    // The chain's state: changed by the writer, read from any thread.
    mutable std::mutex khoaTrangThai_;
    QString vanTayDongTruoc_ = QStringLiteral("GENESIS");
    std::optional<QString> loiGhi_;
    int soDangCho_ = 0;  // lines sent and not yet written
    qint64 soDongDaGhi_ = 0;
    qint64 doDaiDaGhi_ = -1;  // the file's length after the last line the writer finished; -1 unknown
    // Last, so it is stopped (after finishing what was sent) before anything it uses goes.
    mutable HangDoiTuanTu hangGhi_{"ghi-nhat-ky"};
};
