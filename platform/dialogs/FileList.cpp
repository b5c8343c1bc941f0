/*
 * Puts a proxy in front of a file system model and mixes extra rows, the other names, in among the
 * model's rows of the one folder shown. rows_ holds that folder's order, each row giving either a
 * source row or a place in others_, while proxyOfSource_ is the inverse and must be rebuilt
 * whenever rows_ changes. Rows elsewhere in the tree keep their numbers. A change of root path or
 * a loaded folder leads to a read of the disk into read_, which is filtered into others_ and then
 * sorted into place. The source's signals arrive in pairs, before and after a change, and the
 * slots for them rely on that order.
 */
#include "platform/dialogs/FileList.h"

#include <QAbstractFileIconProvider>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLocale>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <map>
#include <set>

#include "platform/widgets/QtText.h"

namespace platform {
namespace {

// The internal pointer of every other name's index: no index of the model's
// has it, since the model's point at its own nodes.
const char kOtherNameTag = 0;
// The address alone is the mark and the value is never read. All other names share it, so the row
// is what tells one from another.
const void* OtherTag() { return &kOtherNameTag; }

// Tests the mark only. An index kept from before a change can pass here although its row now holds
// something else, which IsOtherName checks.
bool IsOtherIndex(const QModelIndex& index) { return index.isValid() && index.internalPointer() == OtherTag(); }

// Sizes and dates as the rest of the dialog writes them: Qt uses the system's
// locale, English where none is set.
QString FrenchSize(qint64 size) {
  // Qt writes "1 octets": in French, 0 and 1 take the singular.
  return size < 2 ? QStringLiteral("%1 octet").arg(size) : QLocale().formattedDataSize(size);
}
QString FrenchDate(const QDateTime& when) { return QLocale().toString(when, QLocale::ShortFormat); }

// Order counts as well as content, and lists of different lengths are unequal. A file rewritten in
// place shows by its size or by its modification time, compared to the nanosecond.
bool SameFiles(const std::vector<files::TOtherName>& a, const std::vector<files::TOtherName>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const files::TOtherName& x, const files::TOtherName& y) {
    return x.name == y.name && x.status.st_ino == y.status.st_ino && x.status.st_size == y.status.st_size &&
           x.status.st_mtim.tv_sec == y.status.st_mtim.tv_sec && x.status.st_mtim.tv_nsec == y.status.st_mtim.tv_nsec;
  });
}

}  // namespace

TFileList::TFileList(QObject* parent, TOtherNames otherNames) : QAbstractProxyModel(parent), listed_(otherNames) {}

// Stricter than IsOtherIndex: the index must be of this model and its row must still exist and
// hold an other name. OtherOf may be called once this is true.
bool TFileList::IsOtherName(const QModelIndex& index) const {
  return index.model() == this && IsOtherIndex(index) && index.row() < static_cast<int>(rows_.size()) &&
         rows_[static_cast<size_t>(index.row())].other >= 0;
}

// Joins the folder to the name's own bytes, not to the text shown, so the result can open the
// file. A row of the model gives an empty string. Folder "/" and name "a" give "/a", "/home" gives
// "/home/a".
std::string TFileList::RealPath(const QModelIndex& index) const {
  if (!IsOtherName(index)) return {};
  const std::string folder = U(folderPath_);
  const std::string& name = OtherOf(index).file.name;
  return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

// Checks nothing: the caller must have had true from IsOtherName. The reference points into
// others_ and lasts only until that vector changes.
const TFileList::TOther& TFileList::OtherOf(const QModelIndex& index) const {
  return others_[static_cast<size_t>(rows_[static_cast<size_t>(index.row())].other)];
}

// Null when there is no source or when it is another kind of model; the proxy then has no folder
// of its own and passes rows through.
QFileSystemModel* TFileList::Files() const { return qobject_cast<QFileSystemModel*>(sourceModel()); }

// The validity test matters: an invalid folder_ equals an invalid index, so without it the model's
// top level would be taken for the folder shown.
bool TFileList::IsSourceFolder(const QModelIndex& source) const { return folder_.isValid() && folder_ == source; }

// Compares node pointers, which the proxy hands on unchanged from the source, so no mapping is
// needed here. Only column 0 counts, as children hang from that column.
bool TFileList::IsFolder(const QModelIndex& proxy) const {
  return proxy.isValid() && proxy.column() == 0 && folder_.isValid() &&
         proxy.internalPointer() == folder_.internalPointer();
}

QModelIndex TFileList::FolderIndex() const {
  return folder_.isValid() ? mapFromSource(QModelIndex(folder_)) : QModelIndex();
}

// The path as text for display and for the icon provider. It need not name the file on disk;
// RealPath gives the path that does.
QString TFileList::ShownPath(const TOther& other) const {
  return folderPath_.endsWith('/') ? folderPath_ + other.name : folderPath_ + '/' + other.name;
}

// Forgets everything known of the old source inside one reset, so that a view never sees rows_ of
// one model with indexes of another.
void TFileList::setSourceModel(QAbstractItemModel* source) {
  beginResetModel();
  for (const QMetaObject::Connection& connection : connections_) disconnect(connection);
  connections_.clear();
  QAbstractProxyModel::setSourceModel(source);
  folder_ = QPersistentModelIndex();
  folderPath_.clear();
  read_.clear();
  others_.clear();
  rows_.clear();
  IndexRows();
  IndexChildren();
  if (source) {
    auto* model = source;
    connections_ = {
        connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, &TFileList::SourceRowsAboutToBeInserted),
        connect(model, &QAbstractItemModel::rowsInserted, this, &TFileList::SourceRowsInserted),
        connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &TFileList::SourceRowsAboutToBeRemoved),
        connect(model, &QAbstractItemModel::rowsRemoved, this, &TFileList::SourceRowsRemoved),
        connect(model, &QAbstractItemModel::dataChanged, this, &TFileList::SourceDataChanged),
        connect(model, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged),
        connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, &TFileList::SourceLayoutAboutToBeChanged),
        connect(model, &QAbstractItemModel::layoutChanged, this, &TFileList::SourceLayoutChanged),
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &TFileList::SourceAboutToBeReset),
        connect(model, &QAbstractItemModel::modelReset, this, &TFileList::SourceReset),
        // Qt's file system model never moves rows nor changes its columns; a
        // model that does is followed by a reset.
        connect(model, &QAbstractItemModel::columnsAboutToBeInserted, this, &TFileList::SourceAboutToBeReset),
        connect(model, &QAbstractItemModel::columnsInserted, this, &TFileList::SourceReset),
        connect(model, &QAbstractItemModel::columnsAboutToBeRemoved, this, &TFileList::SourceAboutToBeReset),
        connect(model, &QAbstractItemModel::columnsRemoved, this, &TFileList::SourceReset),
        connect(model, &QAbstractItemModel::columnsAboutToBeMoved, this, &TFileList::SourceAboutToBeReset),
        connect(model, &QAbstractItemModel::columnsMoved, this, &TFileList::SourceReset),
        connect(model, &QAbstractItemModel::rowsAboutToBeMoved, this, &TFileList::SourceAboutToBeReset),
        connect(model, &QAbstractItemModel::rowsMoved, this, &TFileList::SourceReset),
    };
    // From here on the source drives the list: setting its root path changes the folder shown, and
    // the end of a load triggers a new look for other names.
    if (QFileSystemModel* files = Files()) {
      connections_.push_back(connect(files, &QFileSystemModel::rootPathChanged, this, &TFileList::ShowFolder));
      connections_.push_back(connect(files, &QFileSystemModel::directoryLoaded, this, &TFileList::ReadAgain));
    }
  }
  endResetModel();
  // Done after the reset is closed, because ShowFolder announces insertions of its own.
  if (QFileSystemModel* files = Files()) ShowFolder(files->rootPath());
}

// Within the folder the row is looked up in rows_: with rows_ holding source 0, an other name,
// source 1, proxy row 2 maps to source row 1. An other name maps to an invalid index, which the
// source takes for its top level, so callers must sort those out before they pass the result on.
QModelIndex TFileList::mapToSource(const QModelIndex& proxy) const {
  if (!proxy.isValid() || !sourceModel() || IsOtherIndex(proxy)) return {};
  void* pointer = proxy.internalPointer();
  int row = proxy.row();
  if (InFolder(pointer)) {
    if (row >= static_cast<int>(rows_.size()) || rows_[static_cast<size_t>(row)].source < 0) return {};
    row = rows_[static_cast<size_t>(row)].source;
  }
  return createSourceIndex(row, proxy.column(), pointer);
}

// The inverse of mapToSource. A -1 in proxyOfSource_ marks a source row that has no row here, as
// between the source's notice of a removal and the removal itself.
QModelIndex TFileList::mapFromSource(const QModelIndex& source) const {
  if (!source.isValid() || source.model() != sourceModel()) return {};
  int row = source.row();
  if (InFolder(source.internalPointer())) {
    if (row >= static_cast<int>(proxyOfSource_.size()) || proxyOfSource_[static_cast<size_t>(row)] < 0) return {};
    row = proxyOfSource_[static_cast<size_t>(row)];
  }
  return createIndex(row, source.column(), source.internalPointer());
}

// In the folder the row number is one of rows_, elsewhere it is the source's own. A model row
// keeps its node as internal pointer, whereas an other name gets the shared mark.
QModelIndex TFileList::index(int row, int column, const QModelIndex& parent) const {
  if (row < 0 || column < 0 || !sourceModel() || IsOtherIndex(parent)) return {};
  if (IsFolder(parent)) {
    if (row >= static_cast<int>(rows_.size()) || column >= columnCount(parent)) return {};
    const TRow& at = rows_[static_cast<size_t>(row)];
    if (at.other >= 0) return createIndex(row, column, OtherTag());
    const QModelIndex source = sourceModel()->index(at.source, column, folder_);
    return source.isValid() ? createIndex(row, column, source.internalPointer()) : QModelIndex();
  }
  return mapFromSource(sourceModel()->index(row, column, mapToSource(parent)));
}

// An other name has no node from which to ask for a parent, but it can stand only in the folder
// shown.
QModelIndex TFileList::parent(const QModelIndex& child) const {
  if (!child.isValid() || !sourceModel()) return {};
  if (IsOtherIndex(child) || InFolder(child.internalPointer())) return FolderIndex();
  return mapFromSource(sourceModel()->parent(mapToSource(child)));
}

// Goes through the parent so that the neighbour is the one shown next to the row, be it a model
// row or an other name.
QModelIndex TFileList::sibling(int row, int column, const QModelIndex& index) const {
  if (!index.isValid()) return {};
  if (row == index.row() && column == index.column()) return index;
  return this->index(row, column, parent(index));
}

// The base class asks the source for the buddy, and an other name would come back from there as an
// invalid index.
QModelIndex TFileList::buddy(const QModelIndex& index) const {
  if (IsOtherIndex(index)) return index;
  return QAbstractProxyModel::buddy(index);
}

// Other names are leaves. Without the guard their invalid source index would give the row count of
// the model's top level.
int TFileList::rowCount(const QModelIndex& parent) const {
  if (!sourceModel() || IsOtherIndex(parent)) return 0;
  if (IsFolder(parent)) return static_cast<int>(rows_.size());
  return sourceModel()->rowCount(mapToSource(parent));
}

// The first column of an other name reports the usual columns, as a row of the model would; its
// further columns have none.
int TFileList::columnCount(const QModelIndex& parent) const {
  if (!sourceModel()) return 0;
  if (IsOtherIndex(parent)) return parent.column() > 0 ? 0 : sourceModel()->columnCount();
  return sourceModel()->columnCount(mapToSource(parent));
}

// A folder may hold nothing but other names: the model then sees it as empty, yet it must still
// count as having children.
bool TFileList::hasChildren(const QModelIndex& parent) const {
  if (!sourceModel() || IsOtherIndex(parent)) return false;
  return (IsFolder(parent) && !others_.empty()) || sourceModel()->hasChildren(mapToSource(parent));
}

bool TFileList::canFetchMore(const QModelIndex& parent) const {
  return sourceModel() && !IsOtherIndex(parent) && sourceModel()->canFetchMore(mapToSource(parent));
}

void TFileList::fetchMore(const QModelIndex& parent) {
  if (sourceModel() && !IsOtherIndex(parent)) sourceModel()->fetchMore(mapToSource(parent));
}

// For model rows, only the displayed size and date are rewritten here. A folder's size column
// falls through to the model's own text, and so does every other role.
QVariant TFileList::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !sourceModel()) return {};
  if (IsOtherIndex(index)) {
    if (!IsOtherName(index)) return {};
    return OtherData(OtherOf(index), index.column(), role);
  }
  const QModelIndex source = mapToSource(index);
  QFileSystemModel* files = Files();
  if (files && role == Qt::DisplayRole && (index.column() == 1 || index.column() == 3)) {
    if (index.column() == 3) return FrenchDate(files->lastModified(source));
    if (!files->isDir(source)) return FrenchSize(files->size(source));
  }
  return sourceModel()->data(source, role);
}

// Answers for a file the source does not know, so each role a view or dialog may use has to be
// supplied here. FilePathRole gives the path as shown, not the bytes RealPath returns.
QVariant TFileList::OtherData(const TOther& other, int column, int role) const {
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      switch (column) {
        case 0: return other.name;
        case 1: return FrenchSize(other.file.status.st_size);
        case 2: return other.type;
        case 3: return FrenchDate(other.modified);
        default: return {};
      }
    case Qt::DecorationRole:
      if (column == 0 && Files() && Files()->iconProvider())
        return Files()->iconProvider()->icon(QAbstractFileIconProvider::File);
      return {};
    case Qt::TextAlignmentRole:
      if (column == 1) return QVariant(Qt::AlignTrailing | Qt::AlignVCenter);
      return {};
    case QFileSystemModel::FilePathRole: return ShownPath(other);
    case QFileSystemModel::FileNameRole: return other.name;
    default: return {};
  }
}

// The general implementation collects the roles from data(), which knows other names, so no source
// index is needed.
QMap<int, QVariant> TFileList::itemData(const QModelIndex& index) const {
  if (IsOtherIndex(index)) return QAbstractItemModel::itemData(index);
  return QAbstractProxyModel::itemData(index);
}

QVariant TFileList::headerData(int section, Qt::Orientation orientation, int role) const {
  return sourceModel() ? sourceModel()->headerData(section, orientation, role) : QVariant();
}

Qt::ItemFlags TFileList::flags(const QModelIndex& index) const {
  if (!IsOtherIndex(index)) return QAbstractProxyModel::flags(index);
  if (!IsOtherName(index)) return Qt::NoItemFlags;
  // Greyed out, as the model's own rows, where the filters only disable.
  const TOther& other = OtherOf(index);
  // No editing or dragging is offered, since the source has no index on which to carry it out.
  Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
  if (MatchesNameFilters(other.name)) flags |= Qt::ItemIsEnabled;
  return flags;
}

// Column and order are stored first: the source's sort may signal a layout change, and
// SourceLayoutChanged then rebuilds the rows with them. SortNow covers a source that signals
// nothing, and does no more than compare when the order is already right.
void TFileList::sort(int column, Qt::SortOrder order) {
  sortColumn_ = column;
  sortOrder_ = order;
  if (sourceModel()) sourceModel()->sort(column, order);
  SortNow();
}

bool TFileList::canDropMimeData(const QMimeData* data, Qt::DropAction action, int /*row*/, int /*column*/,
                                const QModelIndex& parent) const {
  // Qt's model drops into the folder its parent names, whatever the row: onto
  // an other name, which it does not know, it would drop into its top folder.
  if (!sourceModel() || IsOtherIndex(parent)) return false;
  // Row and column are passed as -1, meaning onto the parent itself, as a row number here need not
  // be the source's.
  return sourceModel()->canDropMimeData(data, action, -1, -1, mapToSource(parent));
}

bool TFileList::dropMimeData(const QMimeData* data, Qt::DropAction action, int /*row*/, int /*column*/,
                             const QModelIndex& parent) {
  if (!sourceModel() || IsOtherIndex(parent)) return false;
  return sourceModel()->dropMimeData(data, action, -1, -1, mapToSource(parent));
}

// Keeps the raw entry beside the text derived from it, so that sorting and display need no further
// look at the disk. The type stays empty when the model has no icon provider.
TFileList::TOther TFileList::MakeOther(const files::TOtherName& file) const {
  TOther other{file, QString::fromUtf8(file.shown.data(), static_cast<qsizetype>(file.shown.size())), {}, {}};
  const timespec& time = file.status.st_mtim;
  // Seconds and nanoseconds become milliseconds: 10 s and 250000000 ns give 10250. What is below a
  // millisecond is dropped.
  other.modified = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(time.tv_sec) * 1000 + time.tv_nsec / 1000000);
  // Named as the model's provider names a file of that name.
  if (QFileSystemModel* files = Files(); files && files->iconProvider())
    other.type = files->iconProvider()->type(QFileInfo(ShownPath(other)));
  return other;
}

// A name passes if one pattern matches the whole of it; without patterns every name passes.
// "*.dpr" accepts "A.DPR" unless the model's filter asks for case to count.
bool TFileList::MatchesNameFilters(const QString& name) const {
  QFileSystemModel* files = Files();
  if (!files || files->nameFilters().isEmpty()) return true;
  const Qt::CaseSensitivity cs = (files->filter() & QDir::CaseSensitive) ? Qt::CaseSensitive : Qt::CaseInsensitive;
  const QStringList patterns = files->nameFilters();
  return std::any_of(patterns.begin(), patterns.end(), [&](const QString& pattern) {
    return QRegularExpression::fromWildcard(pattern, cs).match(name).hasMatch();
  });
}

// Applies the model's own filter settings to a name the model never sees. When name filters only
// disable, a name that fails them stays listed and flags() leaves it disabled.
bool TFileList::PassesFilters(const TOther& other) const {
  QFileSystemModel* files = Files();
  if (!files) return false;
  const QDir::Filters filters = files->filter();
  if (!(filters & QDir::Files)) return false;
  if (!(filters & QDir::Hidden) && other.name.startsWith('.')) return false;
  return files->nameFilterDisables() || MatchesNameFilters(other.name);
}

// Works from read_, which is kept unfiltered, so a change of filter can bring names back without
// reading the folder again.
std::vector<TFileList::TOther> TFileList::Filtered() const {
  std::vector<TOther> others;
  if (listed_ != TOtherNames::kListed || !folder_.isValid()) return others;
  for (const files::TOtherName& file : read_)
    if (TOther other = MakeOther(file); PassesFilters(other)) others.push_back(std::move(other));
  return others;
}

// The order matters. The old folder's other names are removed while folder_ still names their
// parent; both folders then have plain source order, so folder_ can be switched without a signal.
// The new folder's names are read last and inserted with the usual notices. An empty path leaves
// no folder shown.
void TFileList::ShowFolder(const QString& path) {
  RemoveOthers([](const TOther&) { return true; });
  read_.clear();
  QFileSystemModel* files = Files();
  folder_ = files && !path.isEmpty() ? QPersistentModelIndex(files->index(path)) : QPersistentModelIndex();
  folderPath_ = folder_.isValid() ? path : QString();
  // The new folder's rows keep the rows they had: nothing to tell.
  RebuildFolder();
  if (listed_ != TOtherNames::kListed || !folder_.isValid()) return;
  read_ = files::OtherNamesIn(U(folderPath_));
  UpdateOthers();
}

// Loads of other folders are ignored; cleaning both paths makes "/home/x/" and "/home/x" the same.
// An unchanged result ends here, which spares views a dataChanged for each row.
void TFileList::ReadAgain(const QString& path) {
  if (listed_ != TOtherNames::kListed || !folder_.isValid() || QDir::cleanPath(path) != QDir::cleanPath(folderPath_))
    return;
  std::vector<files::TOtherName> read = files::OtherNamesIn(U(folderPath_));
  if (SameFiles(read, read_)) return;
  read_ = std::move(read);
  UpdateOthers();
}

// Removes matching rows in runs, from the end towards the start, so the row numbers still to be
// examined stay valid. If rows 1, 2 and 4 of five go, 4 is announced first, then 1 to 2. The test
// may be asked about a row more than once and must give the same answer.
void TFileList::RemoveRows(const std::function<bool(const TRow&)>& goes) {
  const QModelIndex folder = FolderIndex();
  for (int end = static_cast<int>(rows_.size()); end > 0;) {
    if (!goes(rows_[static_cast<size_t>(end - 1)])) {
      --end;
      continue;
    }
    int begin = end - 1;
    while (begin > 0 && goes(rows_[static_cast<size_t>(begin - 1)])) --begin;
    beginRemoveRows(folder, begin, end - 1);
    rows_.erase(rows_.begin() + begin, rows_.begin() + end);
    // The inverse must be right before endRemoveRows, as listeners may map indexes during that
    // signal.
    IndexRows();
    endRemoveRows();
    end = begin;
  }
}

// Rows go first, while their numbers still point at the right entries of others_; only then is the
// vector closed up. With entries 0, 1 and 2 and the middle one gone, number becomes 0, -1, 1 and
// the rows left are renumbered from it.
void TFileList::RemoveOthers(const std::function<bool(const TOther&)>& gone) {
  RemoveRows([&](const TRow& row) { return row.other >= 0 && gone(others_[static_cast<size_t>(row.other)]); });
  // The others left, numbered anew in the order they stood.
  std::vector<int> number(others_.size(), -1);
  std::vector<TOther> left;
  for (size_t other = 0; other < others_.size(); ++other) {
    if (gone(others_[other])) continue;
    number[other] = static_cast<int>(left.size());
    left.push_back(std::move(others_[other]));
  }
  others_ = std::move(left);
  for (TRow& row : rows_)
    if (row.other >= 0) row.other = number[static_cast<size_t>(row.other)];
}

// Brings the rows from the old set of other names to the new one in steps: remove, refresh,
// append, sort. Rows that stay are not removed and put back, so a selection on them survives.
// Names are matched by their bytes, since two files may show the same text.
void TFileList::UpdateOthers() {
  std::vector<TOther> next = Filtered();
  std::map<std::string, size_t> byName;
  for (size_t at = 0; at < next.size(); ++at) byName[next[at].file.name] = at;
  RemoveOthers([&](const TOther& other) { return !byName.contains(other.file.name); });
  // Those still there take what the folder now says of them.
  std::set<std::string> shown;
  const QModelIndex folder = FolderIndex();
  for (size_t at = 0; at < rows_.size(); ++at) {
    if (rows_[at].other < 0) continue;
    TOther& other = others_[static_cast<size_t>(rows_[at].other)];
    shown.insert(other.file.name);
    // Copied, not moved: the loop below still reads the names in `next`, and one left empty would
    // be added as a new file.
    other = next[byName[other.file.name]];
    const int row = static_cast<int>(at);
    emit dataChanged(index(row, 0, folder), index(row, columnCount(folder) - 1, folder));
  }
  // Those new come at the end, then where the sort puts them.
  std::vector<TOther> added;
  for (TOther& other : next)
    if (!shown.contains(other.file.name)) added.push_back(std::move(other));
  if (!added.empty()) {
    const int at = static_cast<int>(rows_.size());
    // The row is pushed before its entry, so others_.size() is the place that entry is about to
    // take. Appending moves no source row, hence proxyOfSource_ stays correct without IndexRows.
    beginInsertRows(folder, at, at + static_cast<int>(added.size()) - 1);
    for (TOther& other : added) {
      rows_.push_back({-1, static_cast<int>(others_.size())});
      others_.push_back(std::move(other));
    }
    endInsertRows();
  }
  SortNow();
}

// Builds rows_ and others_ from nothing and emits no signal. Callers must be within a reset or a
// layout change, or know that the visible rows do not change.
void TFileList::RebuildFolder() {
  rows_.clear();
  others_ = Filtered();
  if (folder_.isValid()) {
    const int count = sourceModel()->rowCount(folder_);
    for (int row = 0; row < count; ++row) rows_.push_back({row, -1});
    for (size_t other = 0; other < others_.size(); ++other) rows_.push_back({-1, static_cast<int>(other)});
    rows_ = SortedRows();
  }
  IndexRows();
  IndexChildren();
}

// Fills the inverse of rows_: source 0, an other name, source 1 give 0, 2. Source rows without a
// row here keep -1.
void TFileList::IndexRows() {
  const int count = folder_.isValid() ? sourceModel()->rowCount(folder_) : 0;
  proxyOfSource_.assign(static_cast<size_t>(count), -1);
  for (size_t at = 0; at < rows_.size(); ++at) {
    const int source = rows_[at].source;
    if (source >= 0 && source < count) proxyOfSource_[static_cast<size_t>(source)] = static_cast<int>(at);
  }
}

// Collects the nodes of the folder's direct children. Since it depends on which rows the model has
// and not on their order, it is redone after insertions and removals but not after a sort.
void TFileList::IndexChildren() {
  folderChildren_.clear();
  if (!folder_.isValid()) return;
  // The model's indexes of one row share one pointer, their node.
  const int count = sourceModel()->rowCount(folder_);
  folderChildren_.reserve(count);
  for (int row = 0; row < count; ++row) folderChildren_.insert(sourceModel()->index(row, 0, folder_).internalPointer());
}

// Needs a file system model as source, which SortedRows has checked. Only the fields Before reads
// for the current sort column are filled.
TFileList::TSortKey TFileList::KeyOfSource(int row) const {
  QFileSystemModel* files = Files();
  const QModelIndex source = files->index(row, 0, folder_);
  TSortKey key;
  key.name = files->fileName(source);
  if (sortColumn_ <= 1) key.folder = files->isDir(source);
  if (sortColumn_ == 1) key.size = files->size(source);
  if (sortColumn_ == 2) key.type = files->type(source);
  if (sortColumn_ == 3) key.modified = files->lastModified(source);
  return key;
}

// Descending order swaps the two sides, so folders, first when ascending, come last. Equal values
// fall back on the name; equal names give false both ways, as a strict ordering must.
bool TFileList::Before(const TSortKey& a, const TSortKey& b, const QCollator& collator) const {
  // Qt's model sorts ascending and shows a descending list in reverse.
  const bool ascending = sortOrder_ == Qt::AscendingOrder;
  const TSortKey& l = ascending ? a : b;
  const TSortKey& r = ascending ? b : a;
  switch (sortColumn_) {
    case 1:
      if (l.folder != r.folder) return l.folder;
      if (l.size != r.size) return l.size < r.size;
      break;
    case 2:
      if (const int order = collator.compare(l.type, r.type); order != 0) return order < 0;
      break;
    case 3:
      if (l.modified != r.modified) return l.modified < r.modified;
      break;
    default:
      if (l.folder != r.folder) return l.folder;
      break;
  }
  return collator.compare(l.name, r.name) < 0;
}

// Merges the sorted other names into the model's rows. Model rows a, c with others b, d give a, b,
// c, d: b goes in before c, and d is left for the end. At an equal key the model's row comes
// first.
std::vector<TFileList::TRow> TFileList::SortedRows() const {
  std::vector<int> others;
  for (const TRow& row : rows_)
    if (row.other >= 0) others.push_back(row.other);
  if (others.empty() || !Files()) return rows_;
  std::vector<TSortKey> keys;
  keys.reserve(others_.size());
  for (const TOther& other : others_) {
    // Keys are numbered like others_, so the numbers being sorted can index them directly.
    TSortKey key{false, other.name, other.file.status.st_size, other.type, other.modified};
    keys.push_back(std::move(key));
  }
  // As Qt's model compares names when it sorts them, in the locale of the moment.
  QCollator collator;
  // Digits compare as numbers: "f2" comes before "f10".
  collator.setNumericMode(true);
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::stable_sort(others.begin(), others.end(), [&](int a, int b) {
    return Before(keys[static_cast<size_t>(a)], keys[static_cast<size_t>(b)], collator);
  });
  // The model's rows keep their order (Qt sorts them): each other name goes
  // before the first of them it sorts before.
  std::vector<TRow> sorted;
  sorted.reserve(rows_.size());
  size_t next = 0;
  for (const TRow& row : rows_) {
    if (row.source < 0) continue;
    // Once the other names are used up, the model's remaining rows are copied without computing
    // their keys.
    if (next < others.size()) {
      const TSortKey key = KeyOfSource(row.source);
      while (next < others.size() && Before(keys[static_cast<size_t>(others[next])], key, collator))
        sorted.push_back({-1, others[next++]});
    }
    sorted.push_back(row);
  }
  while (next < others.size()) sorted.push_back({-1, others[next++]});
  return sorted;
}

// Reorders through a layout change, so selections and the current row follow their files. Clearing
// sortDue_ first makes a pending delayed sort do nothing, and an unchanged order emits no signal.
void TFileList::SortNow() {
  sortDue_ = false;
  if (!folder_.isValid() || others_.empty()) return;
  std::vector<TRow> sorted = SortedRows();
  if (sorted == rows_) return;
  const QPersistentModelIndex folder(FolderIndex());
  emit layoutAboutToBeChanged({folder}, QAbstractItemModel::VerticalSortHint);
  QModelIndexList from;
  std::vector<TRow> was;
  // Notes what each persistent index stood for while rows_ still has the old order. Indexes
  // outside the folder are left alone, as their rows do not move.
  for (const QModelIndex& proxy : persistentIndexList()) {
    if ((IsOtherIndex(proxy) || InFolder(proxy.internalPointer())) && proxy.row() < static_cast<int>(rows_.size())) {
      from << proxy;
      was.push_back(rows_[static_cast<size_t>(proxy.row())]);
    }
  }
  rows_ = std::move(sorted);
  IndexRows();
  std::vector<int> rowOfOther(others_.size(), -1);
  for (size_t at = 0; at < rows_.size(); ++at)
    if (rows_[at].other >= 0) rowOfOther[static_cast<size_t>(rows_[at].other)] = static_cast<int>(at);
  QModelIndexList to;
  for (qsizetype i = 0; i < from.size(); ++i) {
    const TRow& row = was[static_cast<size_t>(i)];
    // Only the row changes. If an other name moves from row 3 to row 1, its index is recreated at
    // 1 with the same column and pointer.
    const int at = row.other >= 0 ? rowOfOther[static_cast<size_t>(row.other)]
                                  : proxyOfSource_[static_cast<size_t>(row.source)];
    to << createIndex(at, from[i].column(), from[i].internalPointer());
  }
  changePersistentIndexList(from, to);
  emit layoutChanged({folder}, QAbstractItemModel::VerticalSortHint);
}

// Gathers the changes of one turn of the event loop into one sort, and runs it outside the
// source's signal. With this list as context, the call is dropped if the list is destroyed first.
void TFileList::SortLater() {
  if (sortDue_ || others_.empty()) return;
  sortDue_ = true;
  QTimer::singleShot(0, this, [this] {
    if (sortDue_) SortNow();
  });
}

void TFileList::SourceRowsAboutToBeInserted(const QModelIndex& parent, int first, int last) {
  // The folder's new rows are placed once they are in, among the other names.
  if (!IsSourceFolder(parent)) beginInsertRows(mapFromSource(parent), first, last);
}

// The source already has the rows, but rowCount answers from rows_ and so gives the old count
// until they are added here. With source 0, an other name, source 1, inserting source rows 1 to 2
// gives `at` = 2: an other name's -1 is below `first` and is stepped over. Old source 1 becomes 3.
void TFileList::SourceRowsInserted(const QModelIndex& parent, int first, int last) {
  if (!IsSourceFolder(parent)) {
    endInsertRows();
    return;
  }
  const int count = last - first + 1;
  // Where the model's row `first` stood, the other names staying where they are.
  size_t at = 0;
  while (at < rows_.size() && rows_[at].source < first) ++at;
  beginInsertRows(FolderIndex(), static_cast<int>(at), static_cast<int>(at) + count - 1);
  // Existing rows are shifted before the new ones are added, or the new ones would be shifted too.
  for (TRow& row : rows_)
    if (row.source >= first) row.source += count;
  std::vector<TRow> added;
  for (int source = first; source <= last; ++source) added.push_back({source, -1});
  rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
  IndexRows();
  IndexChildren();
  endInsertRows();
  SortLater();
}

// For the folder shown, RemoveRows opens and closes each removal right here, so SourceRowsRemoved
// has only numbers to correct. For any other parent the removal stays open until that slot ends
// it.
void TFileList::SourceRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last) {
  if (!IsSourceFolder(parent)) {
    beginRemoveRows(mapFromSource(parent), first, last);
    return;
  }
  // The model's rows go, run by run of rows that stand together here; those
  // left keep their numbers until the model has removed its own.
  RemoveRows([&](const TRow& row) { return row.source >= first && row.source <= last; });
}

void TFileList::SourceRowsRemoved(const QModelIndex& parent, int first, int last) {
  if (IsSourceFolder(parent)) {
    // After source rows 1 to 2 have gone, a row that pointed at 3 points at 1. The inverse is
    // rebuilt now that the model reports its smaller count.
    const int count = last - first + 1;
    for (TRow& row : rows_)
      if (row.source > last) row.source -= count;
    IndexRows();
    IndexChildren();
    return;
  }
  endRemoveRows();
  // The folder shown went with its parent: so did the rows it held.
  if (!folder_.isValid() && !rows_.empty()) {
    rows_.clear();
    others_.clear();
    read_.clear();
    IndexRows();
    IndexChildren();
  }
}

// The changed source rows may stand apart here, so one range from the lowest to the highest is
// announced: source rows at 1 and 4 give 1 to 4, including what lies between. A sort follows
// because a new size or date can change the order.
void TFileList::SourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
  if (!topLeft.isValid() || !bottomRight.isValid()) return;
  if (!InFolder(topLeft.internalPointer())) {
    emit dataChanged(mapFromSource(topLeft), mapFromSource(bottomRight), roles);
    return;
  }
  // The rows of the folder that changed, wherever they now stand.
  int low = -1, high = -1;
  for (int row = topLeft.row(); row <= bottomRight.row() && row < static_cast<int>(proxyOfSource_.size()); ++row) {
    const int at = proxyOfSource_[static_cast<size_t>(row)];
    if (at < 0) continue;
    low = low < 0 ? at : std::min(low, at);
    high = std::max(high, at);
  }
  if (low < 0) return;
  const QModelIndex folder = FolderIndex();
  emit dataChanged(index(low, topLeft.column(), folder), index(high, bottomRight.column(), folder), roles);
  SortLater();
}

// The signal goes out first, so that persistent indexes listeners create in answer to it are in
// the list taken next. Model rows are saved as source persistent indexes, which the source keeps
// up to date; other names are saved by their bytes, since their numbers do not survive the
// rebuild.
void TFileList::SourceLayoutAboutToBeChanged() {
  emit layoutAboutToBeChanged();
  saved_.clear();
  for (const QModelIndex& proxy : persistentIndexList()) {
    TSaved saved{proxy, {}, {}};
    if (IsOtherIndex(proxy)) {
      if (IsOtherName(proxy))
        saved.other = OtherOf(proxy).file.name;
    } else {
      saved.source = QPersistentModelIndex(mapToSource(proxy));
    }
    saved_.push_back(std::move(saved));
  }
}

// Each saved index is found again in the new rows. A file that the filters now hide gets an
// invalid index, which clears the persistent one.
void TFileList::SourceLayoutChanged() {
  // Qt's model changes its rows' filters within a change of layout: so do the
  // other names' rows.
  RebuildFolder();
  const QModelIndex folder = FolderIndex();
  QModelIndexList from, to;
  for (const TSaved& saved : saved_) {
    from << saved.proxy;
    QModelIndex now;
    if (!saved.other.empty()) {
      for (size_t at = 0; at < rows_.size(); ++at) {
        const int other = rows_[at].other;
        if (other >= 0 && others_[static_cast<size_t>(other)].file.name == saved.other) {
          now = index(static_cast<int>(at), saved.proxy.column(), folder);
          break;
        }
      }
    } else if (saved.source.isValid()) {
      now = mapFromSource(QModelIndex(saved.source));
    }
    to << now;
  }
  saved_.clear();
  changePersistentIndexList(from, to);
  emit layoutChanged();
}

// Opens a reset that SourceReset must close; the two are connected in pairs for each kind of
// change treated as a reset.
void TFileList::SourceAboutToBeReset() { beginResetModel(); }

// Indexes do not survive a reset, so the folder is looked up again by its path. read_ is kept when
// it is found, and the other names return without a read of the disk; otherwise path and names are
// dropped.
void TFileList::SourceReset() {
  QFileSystemModel* files = Files();
  folder_ = files && !folderPath_.isEmpty() ? QPersistentModelIndex(files->index(folderPath_)) : QPersistentModelIndex();
  if (!folder_.isValid()) {
    folderPath_.clear();
    read_.clear();
  }
  RebuildFolder();
  endResetModel();
}

}  // namespace platform
