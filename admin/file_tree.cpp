/*
 * Builds the wizards' trees one folder level at a time and turns a check tree into copy steps. A
 * folder starts with a placeholder child, which makes it expandable; expanding it replaces that
 * child with the real listing. A check tree then marks the folder as ListedFolder, and
 * BuildTreeSteps relies on that mark to tell folders whose children have nodes of their own from
 * those that must be copied whole. Functions that change a tree block its signals, so that
 * programmatic changes do not reach handlers meant for the user's clicks.
 */
#include "admin/file_tree.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <functional>

#include "engine/path.h"
#include "fileman/fileman.h"
#include "ui/core/translation.h"
#include "ui/form_translator.h"

namespace {

// With the automatic tristate a folder's box follows its children: all, none or some checked.
constexpr Qt::ItemFlags kCheckFlags = Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate;

QPixmap SmallIcon(const TFileMan& fileMan, int32_t index) {
  const QList<QPixmap>& images = fileMan.IconCache.SmallImages();
  // An index outside the list gives an empty pixmap, so the node just has no icon.
  return index >= 0 && index < images.size() ? images[index] : QPixmap();
}

// A node without a record is either the root or a placeholder, and only these two texts are
// translated.
QString NodeText(const TFileTreeItem& item) {
  if (item.Record) return item.Record->Name;
  return Translation::Translate(item.Kind == TNodeKind::Root ? "Kelvane" : "Loading...");
}

// The placeholder of a check tree carries its folder's state without a box of its own: the tree
// derives a folder's box from its children's, and a folder whose only child had none would
// show no box at all.
void AddPlaceholder(TFileTreeItem* folder, std::optional<Qt::CheckState> checked) {
  auto* placeholder = new TFileTreeItem(folder, TNodeKind::UnlistedFolder, std::nullopt);
  placeholder->setFlags(placeholder->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable));
  if (checked) placeholder->setCheckState(0, *checked);
}

// Adds a node per row of the folder, files too when withFiles.
void AddChildren(TFileTreeItem* parent, TFileMan& fileMan, const QString& folder, bool withFiles,
                 std::optional<Qt::CheckState> checked) {
  std::vector<TFileManRecord> records;
  fileMan.ListFolder(folder, records);
  for (const TFileManRecord& record : records) {
    if (!withFiles && !record.IsFolder()) continue;
    auto* node = new TFileTreeItem(parent, record.IsFolder() ? TNodeKind::UnlistedFolder : TNodeKind::File, record);
    node->setIcon(0, SmallIcon(fileMan, record.IconIndex));
    if (checked) {
      node->setFlags(node->flags() | kCheckFlags);
      node->setCheckState(0, *checked);
    }
    if (record.IsFolder()) AddPlaceholder(node, checked);
  }
}

// Visits a node before its children, so a folder comes ahead of its contents. A visitor that
// returns early skips that one node, not the branch below it.
void WalkTree(QTreeWidgetItem* item, const std::function<void(TFileTreeItem&)>& visit) {
  if (auto* node = dynamic_cast<TFileTreeItem*>(item)) visit(*node);
  for (int i = 0; i < item->childCount(); ++i) WalkTree(item->child(i), visit);
}

}  // namespace

QTreeWidget* NewFileTree(QWidget* page, const char* name) {
  auto* tree = new QTreeWidget(page);
  tree->setObjectName(QString::fromLatin1(name));
  tree->setMinimumHeight(260);
  IgnoreTranslation(tree);
  tree->setHeaderHidden(true);
  tree->header()->setStretchLastSection(false);
  tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  return tree;
}

TFileTreeItem::TFileTreeItem(QTreeWidgetItem* parent, TNodeKind kind, std::optional<TFileManRecord> record)
    : QTreeWidgetItem(parent), Kind(kind), Record(std::move(record)) {
  // Set in the body because NodeText reads Kind and Record, which must be initialised by then.
  setText(0, NodeText(*this));
}

TFileTreeItem::TFileTreeItem(QTreeWidget* tree, TNodeKind kind) : QTreeWidgetItem(tree), Kind(kind) {
  setText(0, NodeText(*this));
}

void RetranslateTree(QTreeWidget* tree) {
  // setText would otherwise emit itemChanged, and the backup wizard would drop its step list on a
  // mere change of language.
  const QSignalBlocker blocker(tree);
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    WalkTree(tree->topLevelItem(i), [](TFileTreeItem& node) { node.setText(0, NodeText(node)); });
  }
}

void FillCheckTree(QTreeWidget* tree, TFileMan& fileMan) {
  const QSignalBlocker blocker(tree);
  tree->clear();
  auto* root = new TFileTreeItem(tree, TNodeKind::Root);
  root->setFlags(root->flags() | kCheckFlags);
  root->setCheckState(0, Qt::Unchecked);
  AddChildren(root, fileMan, QStringLiteral("/"), true, Qt::Unchecked);
}

void ExpandCheckNode(TFileTreeItem* node, TFileMan& fileMan) {
  if (node->Kind != TNodeKind::UnlistedFolder || !node->Record) return;
  QTreeWidget* tree = node->treeWidget();
  const QSignalBlocker blocker(tree);
  // Read before the children go: the box of a folder is derived from them, here from the
  // placeholder that carries the state.
  const Qt::CheckState state = node->IsChosen() ? Qt::Checked : Qt::Unchecked;
  qDeleteAll(node->takeChildren());
  AddChildren(node, fileMan, node->Record->FullPath, true, state);
  // From now on expansions leave this node alone, so boxes the user changes below it are not
  // reset.
  node->Kind = TNodeKind::ListedFolder;
  tree->viewport()->update();
}

void FillFolderTree(QTreeWidget* tree, TFileMan& fileMan) {
  const QSignalBlocker blocker(tree);
  tree->clear();
  auto* root = new TFileTreeItem(tree, TNodeKind::Root);
  AddChildren(root, fileMan, QStringLiteral("/"), false, std::nullopt);
}

void ExpandFolderNode(TFileTreeItem* node, TFileMan& fileMan) {
  if (node->Kind != TNodeKind::UnlistedFolder || !node->Record) return;
  const QSignalBlocker blocker(node->treeWidget());
  // Deletes the whole branch, so pointers to nodes below this one are invalid afterwards. Kind
  // stays UnlistedFolder, which is why the next expansion lists again.
  qDeleteAll(node->takeChildren());
  AddChildren(node, fileMan, node->Record->FullPath, false, std::nullopt);
}

std::vector<TFileOperation> BuildTreeSteps(QTreeWidget* tree, TFileMan& fileMan, const QString& destinationRoot) {
  std::vector<TFileOperation> steps;
  QStringList paths;
  const WideString root = destinationRoot.toStdU16String();
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    WalkTree(tree->topLevelItem(i), [&](TFileTreeItem& node) {
      // Passes over the root and the placeholders, which have no record, and the unchecked nodes.
      if (!node.Record || !node.IsChosen()) return;
      // A listed folder gets a step for itself alone, as its children are visited in their own
      // right. If "/a" is listed with "/a/x" checked and "/a/y" not, "/a" is partly checked and
      // gets a step here, "/a/x" goes to paths and "/a/y" is left out.
      if (node.Kind == TNodeKind::ListedFolder) {
        TFileOperation step;
        step.Source = node.Record->FullPath.toStdU16String();
        step.Destination = EFS::JoinPath(root, step.Source);
        fileMan.Filesystem->GetSizeByPath(step.Source, step.Size);
        step.Attributes = fileMan.Filesystem->GetAttributes(step.Source);
        steps.push_back(step);
      } else {
        // Files, and folders never expanded, whose contents have no nodes; BuildCopyList works
        // from their paths.
        paths << node.Record->FullPath;
      }
    });
  }
  // Called after the walk, so the steps of the listed folders stand before those of what lies in
  // them.
  fileMan.BuildCopyList(paths, steps, destinationRoot, true);
  return steps;
}

QString NodeDestination(const QTreeWidgetItem* item) {
  const auto* node = dynamic_cast<const TFileTreeItem*>(item);
  // The cast gives null for a null item too, so having no current node is covered here.
  if (!node || node->IsPlaceholder()) return {};
  if (node->Kind == TNodeKind::Root) return QStringLiteral("/");
  return node->Record ? node->Record->FullPath : QString();
}
