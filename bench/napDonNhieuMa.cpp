// Start-up load of a month file whose one order line holds 100,000 tracking numbers (a platform that
// lists every parcel of a wholesale order). Target: under 0.1 s. Printed beside it, measured in the same
// run on the same file: reading its bytes and parsing them with simdjson, and normalising the codes alone.
#include <simdjson.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

#include "gia/store/DonVaoKho.h"
#include "store/KhoDuLieu.h"
#include "store/TienIch.h"

namespace {

double giay(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// CPU time of the whole process, worker threads included: on a busy machine the wall time also
// counts the waits for a core.
double giayCpu() {
    rusage r;
    getrusage(RUSAGE_SELF, &r);
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main() {
    constexpr int soMa = 100'000;
    QTemporaryDir tam;
    KhoDuLieu tao(tam.path());
    QDir().mkpath(tao.thuMucDon());
    DonHang d;
    d.id = QStringLiteral("9000001");
    d.orderNumber = QStringLiteral("#9001");
    d.createdAt = QStringLiteral("2026-08-12T08:00:00+07:00");
    for (int i = 0; i < soMa; ++i)
        d.trackings.append({QStringLiteral("GHN%1VN").arg(i, 9, 10, QChar(u'0')), QStringLiteral("Giao Hàng Nhanh")});
    const QString tep = tao.thuMucDon() + QStringLiteral("/orders-2026-08.jsonl");
    {
        QFile f(tep);
        f.open(QIODevice::WriteOnly);
        f.write(d.thanhDong() + '\n');
    }
    std::printf("one order line with %d tracking numbers, %.1f MB\n", soMa, QFileInfo(tep).size() / 1e6);

    auto t0 = std::chrono::steady_clock::now();
    simdjson::padded_string noiDung;
    size_t soPhanTu = 0;
    if (simdjson::padded_string::load(tep.toStdString()).get(noiDung) == simdjson::SUCCESS) {
        simdjson::dom::parser p;
        simdjson::dom::object o;
        simdjson::dom::array a;
        if (p.parse(noiDung).get_object().get(o) == simdjson::SUCCESS && o["trackings"].get_array().get(a) == 0)
            soPhanTu = a.size();
    }
    const double docVaPhanTich = giay(t0);

    t0 = std::chrono::steady_clock::now();
    qsizetype dai = 0;
    for (const MaVanDon& t : d.trackings) dai += chuanHoaMa(t.trackingNumber).size();
    const double chuanHoa = giay(t0);

    double dauTien = 0, totNhat = 1e9, cpuTotNhat = 1e9;
    qsizetype soMaTimDuoc = 0;
    for (int lan = 0; lan < 3; ++lan) {
        KhoDuLieu kho(tam.path());
        t0 = std::chrono::steady_clock::now();
        const double c0 = giayCpu();
        kho.napTatCa(8);
        const double t = giay(t0);
        cpuTotNhat = std::min(cpuTotNhat, giayCpu() - c0);
        if (lan == 0) dauTien = t;
        totNhat = std::min(totNhat, t);
        soMaTimDuoc = chiMucMa(kho).size();
    }
    std::printf("reference, read + simdjson parse:     %7.4f s (%zu trackings)\n", docVaPhanTich, soPhanTu);
    std::printf("reference, chuanHoaMa of every code:  %7.4f s (%lld characters)\n", chuanHoa,
                static_cast<long long>(dai));
    std::printf("KhoDuLieu::napTatCa(8), first run:    %7.4f s\n", dauTien);
    std::printf("KhoDuLieu::napTatCa(8), best of 3:    %7.4f s (%lld codes indexed; target < 0.1 s)\n", totNhat,
                static_cast<long long>(soMaTimDuoc));
    std::printf("KhoDuLieu::napTatCa(8), CPU, best:    %7.4f s (all threads)\n", cpuTotNhat);
    return 0;
}
