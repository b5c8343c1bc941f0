#pragma once
// The list of the file dialogs: Qt's file system model as they show it, in
// French, with the files whose names are not UTF-8, which Qt's listing of a
// folder leaves out.
#include <QAbstractProxyModel>
#include <QCollator>
#include <QDateTime>
#include <QPersistentModelIndex>
#include <QSet>
#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "platform/files/FileNames.h"

class QFileSystemModel;

namespace platform {

// Whether a file list shows the files whose names are not UTF-8.
enum class TOtherNames : bool { kLeftOut = false, kListed = true };

// A proxy over a file dialog's QFileSystemModel (QFileDialog::setProxyModel):
// sizes and dates are written in French and, when listed, the folder shown
// (the model's root path) holds a row for each of its regular files whose name
// is not UTF-8 (an "other name"), named as Windows-1252 shows it, let through
// by the model's name filters and hidden-file rule as the model's own rows
// are, and sorted among them by the column the list is sorted by. Such a row
// stands for no index of the model: it may be selected and activated, never
// renamed, dragged or dropped onto. The folder is read again whenever the
// model lists it again, as it does when something changes in it.
class TFileList : public QAbstractProxyModel {
 public:
  TFileList(QObject* parent, TOtherNames otherNames);

  // True when `index` is the row of an other name.
  bool IsOtherName(const QModelIndex& index) const;
  // The full path of the file of an other name's row, in the bytes the system
  // holds; empty for any other row.
  std::string RealPath(const QModelIndex& index) const;

  void setSourceModel(QAbstractItemModel* source) override;
  QModelIndex mapToSource(const QModelIndex& proxy) const override;
  QModelIndex mapFromSource(const QModelIndex& source) const override;
  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  QModelIndex sibling(int row, int column, const QModelIndex& index) const override;
  QModelIndex buddy(const QModelIndex& index) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;
  QVariant data(const QModelIndex& index, int role) const override;
  QMap<int, QVariant> itemData(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  void sort(int column, Qt::SortOrder order) override;
  bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                       const QModelIndex& parent) const override;
  bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                    const QModelIndex& parent) override;

 private:
  // An other name as a row shows it.
  struct TOther {
    files::TOtherName file;
    QString name;
    QString type;
    QDateTime modified;
  };
  // A row of the folder shown: a row of the model's, or an other name.
  struct TRow {
    int source = -1;
    int other = -1;
    bool operator==(const TRow&) const = default;
  };
  // What a row is sorted by, as Qt's model sorts its own.
  struct TSortKey {
    bool folder = false;
    QString name;
    qint64 size = 0;
    QString type;
    QDateTime modified;
  };

  // The other name of a row that IsOtherName holds for.
  const TOther& OtherOf(const QModelIndex& index) const;
  QFileSystemModel* Files() const;
  bool InFolder(const void* pointer) const { return folderChildren_.contains(pointer); }
  bool IsSourceFolder(const QModelIndex& source) const;
  bool IsFolder(const QModelIndex& proxy) const;
  QModelIndex FolderIndex() const;
  QString ShownPath(const TOther& other) const;
  QVariant OtherData(const TOther& other, int column, int role) const;
  TOther MakeOther(const files::TOtherName& file) const;
  bool MatchesNameFilters(const QString& name) const;
  bool PassesFilters(const TOther& other) const;
  // The other names read that the model's filters let through.
  std::vector<TOther> Filtered() const;

  // The model showed another folder: its other names are read.
  void ShowFolder(const QString& path);
  // The model listed `path` again: its other names are read again.
  void ReadAgain(const QString& path);
  // The folder's rows that `goes` picks go, run by run of rows that stand together.
  void RemoveRows(const std::function<bool(const TRow&)>& goes);
  // The rows of the other names that `gone` picks go.
  void RemoveOthers(const std::function<bool(const TOther&)>& gone);
  // The rows of the other names as the filters let through those read: rows
  // gone are removed, rows kept take their new data, new rows come at the
  // end, then all stand where the sort puts them; each with its notices, so
  // that a row kept keeps its persistent indexes.
  void UpdateOthers();
  // rows_ in the order the list is sorted by, the model's rows keeping theirs;
  // applied as a change of layout. Later: once the events waiting are served.
  std::vector<TRow> SortedRows() const;
  void SortNow();
  void SortLater();
  TSortKey KeyOfSource(int row) const;
  bool Before(const TSortKey& a, const TSortKey& b, const QCollator& collator) const;
  // rows_ anew: the model's rows of the folder in their order, and the other
  // names read that its filters now let through, sorted among them.
  void RebuildFolder();
  // proxyOfSource_ from rows_; folderChildren_ from the model.
  void IndexRows();
  void IndexChildren();

  void SourceRowsAboutToBeInserted(const QModelIndex& parent, int first, int last);
  void SourceRowsInserted(const QModelIndex& parent, int first, int last);
  void SourceRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last);
  void SourceRowsRemoved(const QModelIndex& parent, int first, int last);
  void SourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles);
  void SourceLayoutAboutToBeChanged();
  void SourceLayoutChanged();
  void SourceAboutToBeReset();
  void SourceReset();

  TOtherNames listed_;
  std::vector<QMetaObject::Connection> connections_;
  QPersistentModelIndex folder_;  // the folder shown, in the model
  QString folderPath_;
  std::vector<files::TOtherName> read_;  // every other name the folder holds
  std::vector<TOther> others_;           // those the filters let through
  std::vector<TRow> rows_;               // the folder's rows, in their order
  std::vector<int> proxyOfSource_;       // the row of each of the model's rows in the folder
  QSet<const void*> folderChildren_;     // the model's indexes in the folder, by their pointers
  int sortColumn_ = 0;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
  bool sortDue_ = false;
  // Across a change of the model's layout: each persistent index, as the
  // model's index or the other name it stood for.
  struct TSaved {
    QModelIndex proxy;
    QPersistentModelIndex source;
    std::string other;
  };
  std::vector<TSaved> saved_;
};

}  // namespace platform
