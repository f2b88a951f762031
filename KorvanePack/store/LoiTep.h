#pragma once

#include <QString>
#include <stdexcept>

// A file-system failure of the store, carrying the text shown to the user and, where the system gave one, its
// error number (0 when none), so a caller can tell a full disk from a failing one.
class LoiTep : public std::runtime_error {
public:
    explicit LoiTep(const QString& moTa, int maLoi = 0)
        : std::runtime_error(moTa.toStdString()), moTa_(moTa), maLoi_(maLoi) {}
    const QString& moTa() const { return moTa_; }
    int maLoi() const { return maLoi_; }

private:
    QString moTa_;
    int maLoi_;
};
