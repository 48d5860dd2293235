/*
 * Draws clickable links inside the node texts of a tree and turns mouse and key input into a
 * selected link, a hovered link and a click event. A delegate that also filters the viewport's
 * events paints from the link lists and reports mouse positions to the handler, which owns the
 * lists. Changes to the nodes run between BeginRebuildTree and EndRebuildTree: the outermost begin
 * drops the links, the outermost end asks the owner for each node's text and ranges by event.
 * Painting and hit testing compute the link rectangles separately, so their margins and text
 * measuring must stay in step.
 */
#include "uiframework/forms/requests/tree_links.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <algorithm>

#include "core/bus/bus.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/qt_text.h"

// --- links ---------------------------------------------------------------------

TColor tNodeLink::TextColor() const {
  // Selection wins over hovering: a link that is both takes the selected colours, here and in
  // BackColor.
  if (selected_) return SelectedColor;
  return highlighted_ ? HighlightedColor : Color;
}

// A link in neither state also gets HighlightedBack, so the painter tests the state before it
// asks.
TColor tNodeLink::BackColor() const { return selected_ ? SelectedBack : HighlightedBack; }

// The list owns its links but tells nobody that they go. The handler's selected_ and highlighted_
// must be nulled before a list is freed, as BeginRebuildTree and UpdateTreeLinks do.
tNodeLinks::~tNodeLinks() {
  for (tNodeLink* link : links_) FreeObject(link);
}

// Count() is read before the vector grows, so the first link gets index 0 and Link(Index) finds
// each link under its own index.
tNodeLink* tNodeLinks::AddLink(int Start, int End) {
  links_.push_back(new tNodeLink(this, Start, End, Count()));
  return links_.back();
}

// Does not look for an earlier entry of the same node; with two entries Find would return the
// older one. UpdateTreeLinks therefore clears the lists first.
tNodeLinks* tTreeLinks::Add(TTreeNode* Node) {
  nodes_.push_back(new tNodeLinks(tree_, Node));
  return nodes_.back();
}

// Compares addresses and never reads through Node.
tNodeLinks* tTreeLinks::Find(const TTreeNode* Node) const {
  for (tNodeLinks* links : nodes_)
    if (links->Node() == Node) return links;
  return nullptr;
}

void tTreeLinks::Clear() {
  for (tNodeLinks* links : nodes_) FreeObject(links);
  nodes_.clear();
}

// --- painting and the mouse ------------------------------------------------------

namespace {

// The rectangle of the text of an item: the one the tree shows it in,
// less the margins the links are measured from.
QRect TextRect(QTreeWidget* tree, QTreeWidgetItem* item, int column) {
  // Both rectangles are in viewport coordinates. The cell of the column is preferred; the item's
  // rectangle stands in when the cell has none.
  QRect r = tree->visualItemRect(item);
  const QRect cell = tree->visualRect(tree->indexFromItem(item, column));
  if (cell.isValid()) r = cell;
  // The same margins as in paint; change both together or clicks miss the painted links. A cell
  // from (20, 40) to (119, 59) gives text from (23, 41) to (117, 56).
  return r.adjusted(3, 1, -2, -3);
}

}  // namespace

// Paints a node's display text with its links, and passes the viewport's
// mouse to the handler.
class tLinkFilter : public QStyledItemDelegate {
 public:
  // The tree becomes the QObject parent, so the filter dies with the widget. The handler deletes
  // it itself only while the tree still lives.
  tLinkFilter(tVStringTreeLinkHandler* handler, QTreeWidget* tree)
      : QStyledItemDelegate(tree), handler_(handler), tree_(tree), viewport_(tree->viewport()) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    TTreeView* view = handler_->Tree();
    TTreeNode* node = view->Items()->NodeOf(tree_->itemFromIndex(index));
    tNodeLinks* links = node != nullptr ? handler_->TreeLinks()->Find(node) : nullptr;
    // Right after BeginRebuildTree no node has a list, so until the links are asked again nodes
    // are painted in the stock way from their own text.
    if (links == nullptr || index.column() != handler_->column_) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    const QPalette& palette = option.palette;
    painter->save();
    // The base painting is skipped for this cell, so the background has to be filled here over the
    // whole rectangle, margins included.
    painter->fillRect(option.rect,
                      selected ? palette.color(tree_->hasFocus() ? QPalette::Active
                                                                 : QPalette::Inactive,
                                               QPalette::Highlight)
                               : ToQColor(tVStringTreeLinkHandler::GetRootColor(view, node)));
    const QString text = ToQString(links->Text());
    const QRect textRect = option.rect.adjusted(3, 1, -2, -3);
    painter->setFont(option.font);
    // The sentence stays black also on a selected node.
    painter->setPen(Qt::black);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    const QFontMetrics metrics(option.font);
    for (int i = 0; i < links->Count(); ++i) {
      tNodeLink* link = links->Link(i);
      // Skipped in the drawing only: the link keeps its index and the arrow keys still stop at it.
      if (link->End() < link->Start()) continue;
      // Positions are 1-based and count QString characters, that is UTF-16 units. In "abc def" a
      // link with Start 5 and End 7 has "abc " before it and "def" as its part.
      const QString before = text.left(link->Start() - 1);
      const QString part = text.mid(link->Start() - 1, link->End() - link->Start() + 1);
      QRect r = textRect;
      r.setLeft(r.left() + metrics.horizontalAdvance(before));
      r.setWidth(metrics.horizontalAdvance(part));
      // The sentence is already drawn, link text included, so the part is painted over before it
      // is drawn again in the link's colour. Otherwise the black glyphs would show through at the
      // edges.
      if (link->Selected() || link->Highlighted())
        painter->fillRect(r.adjusted(-1, 0, 1, 0), ToQColor(link->BackColor()));
      else
        painter->fillRect(r, selected ? palette.color(QPalette::Highlight)
                                      : ToQColor(tVStringTreeLinkHandler::GetRootColor(view, node)));
      painter->setPen(ToQColor(link->TextColor()));
      painter->drawText(r, Qt::AlignCenter | Qt::TextSingleLine, part);
      painter->drawLine(r.left() + 1, r.bottom(), r.right() - 1, r.bottom());
    }
    painter->restore();
  }

  // The mouse events are only observed here and then go on to the base filter.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == viewport_) {
      if (event->type() == QEvent::MouseMove) {
        // The filter sits on the viewport, so the position is already in the coordinates GetLinkAt
        // expects.
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        handler_->SetHighlightedLink(handler_->GetLinkAt(at.x(), at.y()));
      } else if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        const bool plainLeft = mouse->button() == Qt::LeftButton &&
                               (mouse->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) == 0;
        handler_->MouseUp(at.x(), at.y(), plainLeft);
      } else if (event->type() == QEvent::Leave) {
        // No more moves arrive once the mouse is outside, so the last hovered link would stay lit
        // without this.
        handler_->SetHighlightedLink(nullptr);
      }
    }
    return QStyledItemDelegate::eventFilter(watched, event);
  }

 private:
  tVStringTreeLinkHandler* handler_;
  QTreeWidget* tree_;
  QObject* viewport_;  // compared only: the tree may be half gone
};

// --- the handler -----------------------------------------------------------------

tVStringTreeLinkHandler::tVStringTreeLinkHandler(TTreeView* Tree, int Column)
    : tree_(Tree), column_(Column), links_(new tTreeLinks(Tree)) {
  QTreeWidget* qt = tree_->QtTree();
  filter_ = new tLinkFilter(this, qt);
  // Read before the replacement. Qt does not take ownership of a delegate, so the old one stays
  // alive and the destructor can give it back.
  previous_ = qt->itemDelegate();
  qt->setItemDelegate(filter_);
  qt->viewport()->installEventFilter(filter_);
  // Without tracking Qt reports moves only while a button is down, and hovering would not work.
  qt->viewport()->setMouseTracking(true);
  qt->setAutoScroll(false);
  tree_->SetOnChange(TTVChangedEvent::Bind<&tVStringTreeLinkHandler::TreeChanged>(this));
  InstallEventHandler(tree_, kEvBeforeFree,
                      TComEventHandler::Bind<&tVStringTreeLinkHandler::hnd_TreeFreed>(this));
  InstallEventHandler(tree_, kEvControlKeyDown,
                      TComEventHandler::Bind<&tVStringTreeLinkHandler::hnd_KeyDown>(this));
}

tVStringTreeLinkHandler::~tVStringTreeLinkHandler() {
  Watch(rememberedNode_, false);
  Watch(focused_, false);
  // tree_ is null when hnd_TreeFreed started the destruction; the widget and the filter parented
  // to it are then left alone.
  if (tree_ != nullptr) {
    tree_->SetOnChange(TTVChangedEvent());
    QTreeWidget* qt = tree_->QtTree();
    // The viewport and the tree must let go of the filter before it is deleted.
    qt->viewport()->removeEventFilter(filter_);
    qt->setItemDelegate(previous_);
    delete filter_;
  }
  FreeObject(links_);
}

// Nulling tree_ tells the destructor to keep off the dying widget. FreeObject destroys this
// object, so nothing may follow it.
void tVStringTreeLinkHandler::hnd_TreeFreed(TComEvent&) {
  tree_ = nullptr;  // its widget goes with it
  filter_ = nullptr;
  FreeObject(this);
}

// Accepts null, so callers can pass rememberedNode_ or focused_ without testing them.
void tVStringTreeLinkHandler::Watch(TTreeNode* Node, bool On) {
  if (Node == nullptr) return;
  SetupEventHandler(Node, kEvDestroying,
                    TComEventHandler::Bind<&tVStringTreeLinkHandler::hnd_NodeGone>(this), On);
}

// The two tests are independent because the remembered and the focused node may be the same. Only
// the loss of the focused one sets focusLost_, which makes EndRebuildTree choose a new node by
// position.
void tVStringTreeLinkHandler::hnd_NodeGone(TComEvent& Event) {
  TObject* gone = static_cast<TObject*>(Event.Data);
  if (gone == focused_) {
    focused_ = nullptr;
    focusLost_ = true;
  }
  if (gone == rememberedNode_) rememberedNode_ = nullptr;
}

// Node must not be null. The climb to the top gives a whole subtree one colour: top-level Index 0
// or 2 is white, 1 or 3 is tinted.
TColor tVStringTreeLinkHandler::GetRootColor(TTreeView*, TTreeNode* Node) {
  TTreeNode* top = Node;
  while (top->Parent() != nullptr) top = top->Parent();
  return top->Index() % 2 == 1 ? 0xFFEEEE : 0xFFFFFF;
}

void tVStringTreeLinkHandler::BeginRebuildTree() {
  tree_->Items()->BeginUpdate();
  // BeginUpdate runs at every level to match EndUpdate, but only the outermost call takes the
  // snapshot. A nested one would find the links already gone and overwrite it with nothing.
  if (rebuilds_++ > 0) return;
  Watch(rememberedNode_, false);
  rememberedNode_ = nullptr;
  rememberedIndex_ = -1;
  // The link object does not survive Clear below, so the selection is kept as a node and an index.
  if (selected_ != nullptr) {
    rememberedNode_ = selected_->Owner()->Node();
    rememberedIndex_ = selected_->Index();
    Watch(rememberedNode_, true);
  }
  // Both pointers go before the links they point to; SetSelectedLink would later write to a freed
  // link.
  selected_ = nullptr;
  highlighted_ = nullptr;
  links_->Clear();
  Watch(focused_, false);
  focused_ = tree_->Selected();
  focusLost_ = false;
  focusedRect_ = {};
  if (focused_ != nullptr) {
    Watch(focused_, true);
    // Kept so that EndRebuildTree can find what stands in this place if the node is deleted.
    const QRect r = tree_->QtTree()->visualItemRect(focused_->QtItem());
    focusedRect_ = {r.left(), r.top(), r.right(), r.bottom()};
  }
}

void tVStringTreeLinkHandler::EndRebuildTree() {
  tree_->Items()->EndUpdate();
  // Two begins need two ends: the first takes the count from 2 to 1 and returns, the second
  // reaches 0 and rebuilds. An end without a begin returns before the decrement, so the count
  // never goes negative.
  if (rebuilds_ == 0 || --rebuilds_ > 0) return;
  UpdateTreeLinks();
  Watch(focused_, false);
  focused_ = nullptr;
  // A lost focus takes precedence over the remembered link: the node now in the old place gets the
  // focus and its first link is selected.
  if (focusLost_) {
    focusLost_ = false;
    QTreeWidget* qt = tree_->QtTree();
    // The centre of the old row, in viewport coordinates: a row from top 40 to bottom 59 is probed
    // at 49.
    const QPoint centre((focusedRect_.Left + focusedRect_.Right) / 2,
                        (focusedRect_.Top + focusedRect_.Bottom) / 2);
    TTreeNode* node = tree_->Items()->NodeOf(qt->itemAt(centre));
    if (node == nullptr) {
      // The last node shown: the last top-level one, then its last open child.
      QTreeWidgetItem* item = qt->topLevelItem(qt->topLevelItemCount() - 1);
      // In an empty tree item is null and the loop does not run.
      while (item != nullptr && item->isExpanded() && item->childCount() > 0)
        item = item->child(item->childCount() - 1);
      node = tree_->Items()->NodeOf(item);
    }
    FocusNode(node);
    SelectFirstLink();
  } else if (rememberedNode_ != nullptr) {
    tNodeLinks* links = links_->Find(rememberedNode_);
    // The node may have fewer links than before; an index past the end is then dropped instead of
    // making Link throw.
    if (links != nullptr && rememberedIndex_ < links->Count())
      SetSelectedLink(links->Link(rememberedIndex_));
  }
  Watch(rememberedNode_, false);
  rememberedNode_ = nullptr;
}

void tVStringTreeLinkHandler::UpdateTreeLinks() {
  // May also be called outside a rebuild; the selection is then lost, since only EndRebuildTree
  // restores it.
  selected_ = highlighted_ = nullptr;
  links_->Clear();
  for (int i = 0; i < tree_->Items()->Count(); ++i) {
    tNodeLinks* links = links_->Add(tree_->Items()->Item(i));
    UpdateLinks(links);
  }
}

// Expects a fresh list, since nothing here removes links already in it.
void tVStringTreeLinkHandler::UpdateLinks(tNodeLinks* Links) {
  // The owner fills Links during the call: data lives on the stack and the text is read right
  // after.
  tEvent_GetNodeLinks data{Links};
  SendEvent(this, kEvGetNodeLinks, &data);
  // The node keeps the display text, so the tree measures and sorts it.
  if (Links->Node()->Text() != Links->Text()) Links->Node()->SetText(Links->Text());
  tree_->QtTree()->viewport()->update();
}

tNodeLinks* tVStringTreeLinkHandler::FirstSelectedLinks() const {
  TTreeNode* node = tree_->Selected();
  return node != nullptr ? links_->Find(node) : nullptr;
}

void tVStringTreeLinkHandler::FocusNode(TTreeNode* Node) {
  if (Node == nullptr) return;
  tree_->SetSelected(Node);
  Node->QtItem()->setSelected(true);
}

// If the selected node has no links the old link stays selected, so a caller that has moved to
// another node clears it first.
void tVStringTreeLinkHandler::SelectFirstLink() {
  if (tree_->Selected() == nullptr) FocusNode(tree_->TopItem());
  tNodeLinks* links = FirstSelectedLinks();
  if (links != nullptr && links->Count() > 0) SetSelectedLink(links->Link(0));
}

void tVStringTreeLinkHandler::TreeChanged(TObject*, TTreeNode* Node) {
  // The tree can lose its selection during a rebuild without the watched node dying, so this also
  // counts as lost focus.
  if (Node == nullptr) {
    SetSelectedLink(nullptr);
    if (Rebuilding()) focusLost_ = true;
    return;
  }
  tNodeLinks* links = links_->Find(Node);
  SetSelectedLink(links != nullptr && links->Count() > 0 ? links->Link(0) : nullptr);
}

// Writes to the previous link, which must therefore still exist. Null clears the selection.
void tVStringTreeLinkHandler::SetSelectedLink(tNodeLink* Link) {
  if (Link == selected_) return;
  if (selected_ != nullptr) selected_->selected_ = false;
  selected_ = Link;
  if (Link != nullptr) Link->selected_ = true;
  tree_->QtTree()->viewport()->update();
}

void tVStringTreeLinkHandler::SetHighlightedLink(tNodeLink* Link) {
  // Comes with every mouse move; the early return avoids a repaint while the mouse stays on one
  // link.
  if (Link == highlighted_) return;
  if (highlighted_ != nullptr) highlighted_->highlighted_ = false;
  highlighted_ = Link;
  if (Link != nullptr) Link->highlighted_ = true;
  tree_->QtTree()->viewport()->update();
}

// With 7 pixels a character, "ab link cd" and a link from 4 to 7 give before 21, after 21 and
// whole 70, so the link spans 21 to 49 from the text's left edge.
TRect tVStringTreeLinkHandler::GetLinkRect(tNodeLink* Link) const {
  QTreeWidget* qt = tree_->QtTree();
  QRect r = TextRect(qt, Link->Owner()->Node()->QtItem(), column_);
  const QString text = ToQString(Link->Owner()->Text());
  const QFontMetrics metrics(qt->font());
  const int before = metrics.horizontalAdvance(text.left(Link->Start() - 1));
  const int after = metrics.horizontalAdvance(text.mid(Link->End()));
  const int whole = metrics.horizontalAdvance(text);
  // The text is drawn from the left edge, so what follows the link ends
  // where the text ends.
  return {r.left() + before, r.top(), r.left() + whole - after, r.bottom()};
}

tNodeLink* tVStringTreeLinkHandler::GetLinkAt(int X, int Y) const {
  QTreeWidgetItem* item = tree_->QtTree()->itemAt(X, Y);
  tNodeLinks* links = item != nullptr ? links_->Find(tree_->Items()->NodeOf(item)) : nullptr;
  if (links == nullptr) return nullptr;
  for (int i = 0; i < links->Count(); ++i) {
    const TRect r = GetLinkRect(links->Link(i));
    // Right is the first pixel past the link and so excluded, while Bottom comes from
    // QRect::bottom(), the last row inside, and is included.
    if (X >= r.Left && X < r.Right && Y >= r.Top && Y <= r.Bottom) return links->Link(i);
  }
  return nullptr;
}

void tVStringTreeLinkHandler::ScrollToLink(tNodeLink* Link) {
  if (Link == nullptr) return;
  QScrollBar* bar = tree_->QtTree()->horizontalScrollBar();
  const TRect r = GetLinkRect(Link);
  const int width = tree_->QtTree()->viewport()->width();
  // Rectangles shift with the bar, so a link cut off at the left has a negative Left: at bar 50
  // and Left -20 the bar goes to 30. The first link goes back to 0 to show the start of the
  // sentence. At the right, width 300 and Right 340 add 40.
  if (bar->value() > 0 && r.Left <= 0)
    bar->setValue(Link->Index() == 0 ? 0 : bar->value() + r.Left);
  else if (r.Right > width)
    bar->setValue(bar->value() + r.Right - width);
}

void tVStringTreeLinkHandler::ClickLink() {
  if (selected_ == nullptr) return;
  const TRect r = GetLinkRect(selected_);
  QWidget* viewport = tree_->QtTree()->viewport();
  // A link that starts left of the viewport is reported from the visible edge.
  const QPoint topLeft = viewport->mapToGlobal(QPoint(std::max(0, r.Left), r.Top));
  const QPoint bottomRight = viewport->mapToGlobal(QPoint(r.Right, r.Bottom));
  tEvent_LinkClicked data{selected_, topLeft.x(), topLeft.y(), bottomRight.x(), bottomRight.y()};
  // The owner may rebuild the tree in answer and free the link, so nothing here or in the callers
  // uses selected_ after this.
  SendEvent(this, kEvLinkClicked, &data);
}

bool tVStringTreeLinkHandler::LinksKeyAction(uint16_t Key, TShiftState Shift) {
  const bool moving = Key == VK_HOME || Key == VK_END || Key == VK_LEFT || Key == VK_RIGHT;
  QScrollBar* bar = tree_->QtTree()->horizontalScrollBar();
  // Ctrl with an arrow is left to the tree's scrolling while there is a bar to scroll.
  if ((Key == VK_LEFT || Key == VK_RIGHT) && (Shift & ssCtrl) != 0 && bar->isVisible())
    return false;
  if ((Key == VK_HOME || Key == VK_END) && (Shift & ssCtrl) != 0) {
    QTreeWidget* qt = tree_->QtTree();
    QTreeWidgetItem* item = nullptr;
    if (Key == VK_HOME) {
      item = qt->topLevelItem(0);
    } else {
      item = qt->topLevelItem(qt->topLevelItemCount() - 1);
      while (item != nullptr && item->isExpanded() && item->childCount() > 0)
        item = item->child(item->childCount() - 1);
    }
    FocusNode(tree_->Items()->NodeOf(item));
    // Cleared first because SelectFirstLink keeps the old link when the new node has none.
    SetSelectedLink(nullptr);
    SelectFirstLink();
    ScrollToLink(selected_);
    return true;
  }
  // With no link selected the key only picks the first one, even if it is End.
  if (moving && selected_ == nullptr) {
    SelectFirstLink();
    ScrollToLink(selected_);
    return true;
  }
  if (selected_ == nullptr) return false;
  tNodeLinks* links = selected_->Owner();
  // At least 1, since the selected link is in this list; the remainders below cannot divide by
  // zero.
  const int count = links->Count();
  switch (Key) {
    case VK_RETURN:
      ClickLink();
      return true;
    case VK_LEFT:
      // Adding count keeps the remainder from going negative: with 3 links, index 0 goes to (0 + 3
      // - 1) % 3 = 2.
      SetSelectedLink(links->Link((selected_->Index() + count - 1) % count));
      break;
    case VK_RIGHT:
      SetSelectedLink(links->Link((selected_->Index() + 1) % count));
      break;
    case VK_HOME:
      SetSelectedLink(links->Link(0));
      break;
    case VK_END:
      SetSelectedLink(links->Link(count - 1));
      break;
    default:
      return false;
  }
  ScrollToLink(selected_);
  return true;
}

void tVStringTreeLinkHandler::hnd_KeyDown(TComEvent& Event) {
  auto* data = static_cast<TEvent_Control_Key*>(Event.Data);
  const uint16_t key = data->Key;
  const TShiftState shift = data->Shift & (ssShift | ssCtrl | ssAlt);
  // The tree never moves on these; the links do.
  const bool ours = ((key == VK_LEFT || key == VK_RIGHT) && shift == 0) ||
                    ((key == VK_HOME || key == VK_END) && shift != ssShift);
  // Called for every key, since combinations outside ours can move links too. Return is taken from
  // the tree only when there was a link to click.
  const bool linked = LinksKeyAction(key, shift);
  if (ours || (linked && key == VK_RETURN)) {
    data->Key = 0;
    Event.Handled = true;
  }
}

void tVStringTreeLinkHandler::MouseUp(int X, int Y, bool PlainLeft) {
  // The release that ends a drag uses up the flag, whichever button it was.
  if (Drag) {
    Drag = false;
    return;
  }
  if (!PlainLeft) return;
  tNodeLink* link = GetLinkAt(X, Y);
  if (link == nullptr) return;
  // The order matters: ClickLink reports selected_, and scrolling first makes the reported
  // rectangle the final one.
  SetSelectedLink(link);
  ScrollToLink(link);
  ClickLink();
}
