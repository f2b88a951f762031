#pragma once

#include <QString>
#include <optional>

class KhoDuLieu;

// The first run's move of the data store onto the folder the owner chose, so that the first recording lands in
// the folder the next start opens. All or nothing: the new folder is locked and read beside the store, the orders
// synced so far are written into it (those it does not already hold as they are), and only then does the store
// turn to it, its maps, its lock and its journal, which goes on from that folder's own last line with an
// "app_start" of what the store found there. Whatever fails before that leaves the store on its folder with
// nothing of it changed, and says why. The journal lines this run wrote before the move stay in the old folder.
class ChuyenThuMucGoc {
public:
    struct KetQua {
        // Why the store stayed where it was; absent once it has moved.
        std::optional<QString> loi;
        // The folder left, and the journal lines this run wrote there.
        QString thuMucCu;
        qint64 soDongNhatKyCu = 0;
        qint64 soDonDaChep = 0;  // orders written into the new folder
    };

    // On the GUI thread, while no worker is given the store's folder. Refused once this run has saved a recording
    // in the folder in use: its file and its record belong together there.
    static KetQua chuyen(KhoDuLieu& kho, const QString& moi, int soNgayGiu);
};
