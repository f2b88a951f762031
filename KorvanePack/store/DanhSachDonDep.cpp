#include "store/DanhSachDonDep.h"

#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <nlohmann/json.hpp>

#include "store/DocJson.h"
#include "store/TepDongJson.h"

void DanhSachDonDep::them(const QList<Muc>& cacMuc) const {
    QByteArray dong;
    for (const Muc& m : cacMuc) {
        nlohmann::ordered_json j = {{"lan", m.lan.toStdString()},
                                    {"dot", m.dot.toStdString()},
                                    {"id", m.id.toStdString()},
                                    {"filePath", m.filePath.toStdString()},
                                    {"bytes", m.bytes}};
        dong += QByteArray::fromStdString(j.dump());
        dong += '\n';
    }
    TepDongJson::noiDong(duongDan_, dong);
}

QList<DanhSachDonDep::Muc> DanhSachDonDep::doc() const {
    QList<Muc> ra;
    const int fd = TepDongJson::moDeDoc(duongDan_);
    if (fd < 0) return ra;
    QFile tep;
    if (!tep.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return ra;
    }
    // readLine(n) gives at most n - 1 bytes: room for a line of kDongToiDa bytes and its line feed.
    constexpr qint64 kDoc = kDongToiDa + 2;
    while (!tep.atEnd() && tep.pos() < kSoByteToiDa) {
        QByteArray dong = tep.readLine(kDoc);
        if (dong.endsWith('\n')) {
            dong.chop(1);
        } else if (!tep.atEnd()) {
            while (!tep.atEnd() && tep.pos() < kSoByteToiDa && !tep.readLine(kDoc).endsWith('\n')) {
            }
            continue;
        }
        if (dong.isEmpty() || dong.size() > kDongToiDa || dong.contains('\0')) continue;
        const auto o = DocJson::docDoiTuong(std::string_view(dong.constData(), size_t(dong.size())));
        if (!o) continue;
        Muc m{DocJson::chu(*o, "lan"), DocJson::chu(*o, "dot"), DocJson::chu(*o, "id"), DocJson::chu(*o, "filePath"),
              DocJson::soNguyen(*o, "bytes").value_or(0)};
        if (m.lan.isEmpty() || m.id.isEmpty() || m.filePath.isEmpty()) continue;
        ra.append(std::move(m));
    }
    return ra;
}

bool DanhSachDonDep::xoa() const {
    const QByteArray ten = QFile::encodeName(duongDan_);
    return ::unlink(ten.constData()) == 0 || errno == ENOENT;
}
