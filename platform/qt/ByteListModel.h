#pragma once

#include <QAbstractListModel>
#include <QIcon>
#include <QString>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nametables {

// The entries of a list view as bytes. Only what is drawn is converted to text, row by
// row as the view asks, so a fill costs little however long the list. A screen reader gets
// each row without the blanks that end it (a table name's padding).
class ByteListModel : public QAbstractListModel {
public:
    using Converter = QString (*)(std::string_view);

    ByteListModel(Converter converter, QObject* parent);

    using Snapshot = std::shared_ptr<const std::vector<std::string>>;

    // Replaces all entries in one go.
    void Assign(std::vector<std::string> entries);
    // The same with entries others hold too (never changed in place: a change is a new one).
    void Assign(Snapshot entries);
    const Snapshot& Shared() const noexcept { return entries_; }

    void SetItemHeight(int height) { itemHeight_ = height; }

    // An icon and an indentation for each row; empty means none.
    void SetDecorations(std::vector<QIcon> icons, std::vector<int> indents);
    int Indent(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    Converter converter_;
    Snapshot entries_;
    std::vector<QIcon> icons_;
    std::vector<int> indents_;
    int itemHeight_ = 13;
};

}  // namespace nametables
