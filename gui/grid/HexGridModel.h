// The data buffer as a table of 18 columns (address, bytes +00 to +0F, dump) and one row per 16
// bytes of the active size. Texts are formatted on request, so only the rows a view shows cost
// anything.
#pragma once

#include <QAbstractTableModel>

#include "data/data_buffer.h"

namespace pellam {

class HexGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    HexGridModel(DataBuffer& buffer, QObject* parent = nullptr);

    int activeSize() const { return activeSize_; }
    // Bytes shown: a multiple of 16 between 16 and the buffer size.
    void setActiveSize(int bytes);
    // The buffer changed behind the model's back.
    void bufferChanged();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A byte cell's edited text; a text without a hex digit keeps the byte.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    // A user edit changed a byte of the buffer.
    void bufferEdited();

private:
    static bool isByteColumn(int column);

    DataBuffer& buffer_;
    int activeSize_ = 128;
};

}  // namespace pellam
