#pragma once
// The trees of the backup and restore wizards: nodes of a safe's files and folders, each with
// its kind and an owned copy of its listing row, whose folders are listed when first expanded.
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <optional>
#include <vector>

#include "fileman/file_operation.h"
#include "fileman/fileman_record.h"

class TFileMan;

enum class TNodeKind : uint8_t {
  UnlistedFolder = 0,  // and the "Loading..." placeholder, which has no record
  ListedFolder = 1,
  Root = 2,
  File = 3,
};

class TFileTreeItem : public QTreeWidgetItem {
 public:
  TFileTreeItem(QTreeWidgetItem* parent, TNodeKind kind, std::optional<TFileManRecord> record);
  TFileTreeItem(QTreeWidget* tree, TNodeKind kind);

  TNodeKind Kind;
  std::optional<TFileManRecord> Record;

  bool IsPlaceholder() const { return Kind == TNodeKind::UnlistedFolder && !Record; }
  // Checked or partly checked.
  bool IsChosen() const { return checkState(0) != Qt::Unchecked; }
};

// A tree of the wizards on the page: one column as wide as its widest name, scrolled sideways
// when the tree is narrower; its names are the safe's, never translated.
QTreeWidget* NewFileTree(QWidget* page, const char* name);

// Puts the node's texts into the current language: its record's name, or the translated
// "Kelvane" for the root and "Loading..." for a placeholder.
void RetranslateTree(QTreeWidget* tree);

// A check-box tree of a safe: the root "Kelvane" over the listing of "/", unchecked.
void FillCheckTree(QTreeWidget* tree, TFileMan& fileMan);
// Lists a never expanded folder of a check tree under its node, checked as the node is, and
// marks the node listed. Other nodes are left as they are.
void ExpandCheckNode(TFileTreeItem* node, TFileMan& fileMan);

// A tree of the folders of a safe without check boxes: the root "Kelvane" over the folders of "/".
void FillFolderTree(QTreeWidget* tree, TFileMan& fileMan);
// Lists the folders of a folder node again, at every expansion.
void ExpandFolderNode(TFileTreeItem* node, TFileMan& fileMan);

// The step list of a check tree, in tree order: a step per chosen listed folder, then the steps
// that TFileMan::BuildCopyList makes of every other chosen node with the keep-paths flag. Paths
// are put below destinationRoot; the size and attribute word of a listed folder are read from
// the file manager's engine.
std::vector<TFileOperation> BuildTreeSteps(QTreeWidget* tree, TFileMan& fileMan, const QString& destinationRoot);

// The destination path a folder node names: "/" for the root, the folder's full path, or the
// empty text for no node.
QString NodeDestination(const QTreeWidgetItem* item);
