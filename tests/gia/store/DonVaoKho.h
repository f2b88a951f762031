#pragma once

#include <QList>
#include <QString>

#include "store/BangManh.h"
#include "store/DonHang.h"

class KhoDuLieu;

// Orders put into a store the way the sync engine puts a fetch in, through the same calls: the folder lock taken,
// a snapshot of the orders held, the changed orders appended to the month file as one batch, then indexed. An
// order whose record the store already holds as it is stays out, as it does for a fetch. Throws LoiTep when the
// lock is held elsewhere or the batch cannot be written; nothing is indexed then.
void donVaoKho(KhoDuLieu& kho, const QList<DonHang>& cacDon);
void donVaoKho(KhoDuLieu& kho, const DonHang& don);

// Every code the store looks orders up by, mapped to its order's id, as it stands now.
BangManh<QString> chiMucMa(const KhoDuLieu& kho);
