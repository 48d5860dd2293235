#include "platform/widgets/rich_view.h"

#include <QAbstractTextDocumentLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/widgets/published.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/widget_classes.h"

namespace {

// The view keeps every mouse event to itself, as a memo does: a press that
// the text ignores would otherwise reach the view a second time through its
// parent.
class TViewBrowser : public QTextBrowser {
 public:
  bool picturesAccepted = true;

 protected:
  // Without pictures a paste keeps the rest of the rich text; a picture
  // alone is not taken.
  bool canInsertFromMimeData(const QMimeData* Source) const override {
    if (picturesAccepted) return QTextBrowser::canInsertFromMimeData(Source);
    return Source->hasHtml() || Source->hasText();
  }
  void insertFromMimeData(const QMimeData* Source) override {
    if (picturesAccepted || !Source->hasHtml()) {
      if (picturesAccepted || Source->hasText()) QTextBrowser::insertFromMimeData(Source);
      return;
    }
    QTextDocument pasted;
    pasted.setHtml(Source->html());
    std::vector<std::pair<int, int>> pictures;  // position and length
    for (QTextBlock b = pasted.begin(); b.isValid(); b = b.next())
      for (auto it = b.begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().isImageFormat())
          pictures.emplace_back(it.fragment().position(), it.fragment().length());
    for (auto it = pictures.rbegin(); it != pictures.rend(); ++it) {
      QTextCursor picture(&pasted);
      picture.setPosition(it->first);
      picture.setPosition(it->first + it->second, QTextCursor::KeepAnchor);
      picture.removeSelectedText();
    }
    textCursor().insertFragment(QTextDocumentFragment(&pasted));
    ensureCursorVisible();
  }

  void mousePressEvent(QMouseEvent* Event) override {
    QTextBrowser::mousePressEvent(Event);
    Event->accept();
  }
  void mouseReleaseEvent(QMouseEvent* Event) override {
    QTextBrowser::mouseReleaseEvent(Event);
    Event->accept();
  }
  void mouseDoubleClickEvent(QMouseEvent* Event) override {
    QTextBrowser::mouseDoubleClickEvent(Event);
    Event->accept();
  }
};

}  // namespace

TRichView::TRichView(TComponent* AOwner) : TWinControl(AOwner, new TViewBrowser) {
  browser_ = WidgetAs<QTextBrowser>();
  browser_->setOpenLinks(false);
  browser_->setOpenExternalLinks(false);
  QObject::connect(browser_, &QTextBrowser::anchorClicked, [this](const QUrl& url) {
    std::string target;
    if (TryFromQString(url.toString(), &target)) Jump(target);
  });
  SetMargin(margin_);
  SetAllowSelection(false);
  SetScrollBarsShown(false);
}

QTextDocument* TRichView::Document() const { return browser_->document(); }

void TRichView::SetMargin(int32_t Value) {
  margin_ = Value;
  browser_->document()->setDocumentMargin(Value);
}

bool TRichView::WordWrap() const { return browser_->lineWrapMode() != QTextEdit::NoWrap; }

void TRichView::SetWordWrap(bool Value) {
  browser_->setLineWrapMode(Value ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
}

void TRichView::SetAllowSelection(bool Value) {
  allowSelection_ = Value;
  browser_->setTextInteractionFlags(Value ? Qt::TextBrowserInteraction
                                          : Qt::LinksAccessibleByMouse);
}

void TRichView::SetEditable(bool Value) {
  browser_->setReadOnly(!Value);
  if (Value)
    browser_->setTextInteractionFlags(Qt::TextEditorInteraction);
  else
    SetAllowSelection(allowSelection_);
}

void TRichView::SetPicturesAccepted(bool Value) {
  static_cast<TViewBrowser*>(browser_)->picturesAccepted = Value;
}

void TRichView::SetScrollBarsShown(bool Value) {
  const Qt::ScrollBarPolicy policy = Value ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
  browser_->setHorizontalScrollBarPolicy(policy);
  browser_->setVerticalScrollBarPolicy(policy);
}

int32_t TRichView::DocumentWidth() const {
  // Without wrapping the ideal width is the widest line's right edge.
  QTextDocument* doc = browser_->document();
  return int32_t(std::ceil(doc->idealWidth())) - 2 * margin_;
}

int32_t TRichView::DocumentHeight() const {
  QTextDocument* doc = browser_->document();
  return int32_t(std::ceil(doc->documentLayout()->documentSize().height())) - 2 * margin_;
}

int32_t TRichView::BorderWidth() const { return 2 * browser_->frameWidth(); }

void TRichView::Jump(const std::string& Target) {
  if (onJump_) onJump_(this, Target);
}

KALO_PUBLISHED(TRichView) {}
KALO_WIDGET_CLASS(TRichView);
