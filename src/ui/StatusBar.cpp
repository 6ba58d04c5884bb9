// The status bar: its text child, the margins it keeps around the text, and the tool prompt.
#include "ui/StatusBar.h"

#include "core/App.h"
#include "core/StringTable.h"
#include "document/DocumentStrings.h"
#include "document/Scene.h"
#include "document/Tool.h"
#include "platform/font/Font.h"
#include "platform/ResourceIds.h"
#include "platform/window/Canvas.h"
#include "ui/BarsLocal.h"
#include "ui/InterfaceText.h"

#include <algorithm>

using Platform::Canvas;

namespace {

// Shows one line of text in a bar by means of a child window that the bar places inside its
// margins. A size change runs Layout, which moves the child and refreshes the prompt from the
// scene's current tool. When the child paints, it sends its parent a colour request, and the bar
// answers from the skin in OnControlColour. Until Create has made the child, SetText and Layout do
// nothing.
constexpr int32_t TextControlId = 0xFFFF;

// The instruction of a command's string: its third part, or everything after the first line when the
// string has fewer parts (empty for a string of one line).
std::string ToolPrompt(int32_t commandId) {
    const std::string whole = DocumentString(commandId);
    const size_t first = whole.find('\n');
    if (first == std::string::npos) {
        return {};
    }
    // With one line break, "Pond\nDraw a pond" gives "Draw a pond". With two or more, "Pond\nPond
    // tool\nDraw a pond" gives its part 2, counted from zero: again "Draw a pond".
    if (whole.find('\n', first + 1) == std::string::npos) {
        return whole.substr(first + 1);
    }
    return DocumentStringPart(commandId, 2);
}

} // namespace

// The line of text: a plain child that asks its parent for its colours, as static texts do, and writes
// its text on one line, vertically centred, in the interface font.
class StatusBar::Text : public Platform::Window {
protected:
    void OnPaint(Canvas& target) override {
        BarsLocal::PaintComposed(*this, target, [this](Canvas& canvas) {
            // The request lives on the stack and the answer is read from it right after the call,
            // so the message has to be sent and cannot be posted.
            Platform::ControlColour request;
            request.canvas = &canvas;
            request.control = GetId();
            request.kind = Platform::ControlKind::Static;
            // These defaults are set before the parent is asked, so that the parent can still
            // replace them on the same canvas.
            canvas.SetTextColour(NormalTextColour);
            canvas.SetBackMode(Platform::BackMode::Transparent);
            if (Window* parent = GetParent()) {
                Platform::Message message(parent->GetId(), Platform::MessageKind::ControlColour);
                message.source = GetId();
                message.data = &request;
                Platform::SendMessage(message);
            }
            // The brush stays unset when there is no parent or the bar has no skin; the fill is
            // then skipped and the text is still drawn.
            if (request.brush) {
                canvas.FillRect(GetClientRect(), *request.brush);
            }
            if (Platform::Font* font = GetInterfaceFont(); font && !GetText().empty()) {
                canvas.SetFont(font);
                Platform::Rect box = GetClientRect();
                canvas.DrawText(GetText(), box, Platform::TextFormat::SingleLine | Platform::TextFormat::VCenter);
            }
        });
    }
    bool OnEraseBackground(Canvas&) override { return true; }
};

StatusBar::StatusBar() = default;

StatusBar::~StatusBar() {
    // The window goes while this object can still answer its messages.
    Destroy();
}

bool StatusBar::Create(Platform::Window& parent) {
    using namespace Platform::WindowStyle;
    if (!CreateChild(parent, {}, 0, Visible)) {
        App::Get().FatalError("%s", BarsLocal::CreateFailedText);
        return false;
    }
    // The child stays in a local until its window exists, so after a failure the member is still
    // null and the other methods skip it. It is created without the visible style, as it has no
    // place yet.
    auto child = std::make_unique<Text>();
    if (!child->CreateChild(*this, {}, TextControlId, 0)) {
        App::Get().FatalError("%s", BarsLocal::CreateFailedText);
        return false;
    }
    text = std::move(child);
    // A size message handled before this point found no child and placed nothing, so the layout is
    // run once here.
    Layout();
    return true;
}

void StatusBar::SetText(const char* value) {
    if (!text) {
        return;
    }
    const std::string_view shown = value ? value : "";
    // Layout refreshes the prompt on each size change, mostly with the same text; comparing first
    // avoids needless repaints.
    if (text->GetText() != shown) {
        text->SetText(shown);
        text->Invalidate();
    }
}

const std::string& StatusBar::GetShownText() const {
    // The result is a reference, so the empty answer needs a string that outlives the call.
    static const std::string s_none;
    return text ? text->GetText() : s_none;
}

void StatusBar::ShowToolPrompt() {
    Scene* scene = Scene::Get();
    if (!scene) {
        return;
    }
    if (Tool* tool = scene->GetTool()) {
        SetText(ToolPrompt(tool->GetCommandId()).c_str());
    } else {
        SetText(LoadString(StringId::Ready));
    }
}

void StatusBar::Layout() {
    if (!IsCreated() || !text || !text->IsCreated()) {
        return;
    }
    Platform::Size charSize;
    int lineHeight = 0;
    if (Platform::Font* font = GetInterfaceFont()) {
        charSize = Platform::FontCharSize(*font);
        lineHeight = Platform::FontCharHeight(*font);
    }
    const Platform::Rect client = GetClientRect();
    const int mx = charSize.width * 2 / 4;
    // With a client height of 24, a character height of 16 and a line height of 13, this is (24 -
    // 4 - 13) / 2 = 3, and the text gets the rows from 3 to 21. In a bar lower than the line the
    // margin turns negative, and the child reaches equally far beyond both edges, which keeps the
    // text centred.
    const int my = (client.Height() - charSize.height * 2 / 8 - lineHeight) / 2;
    // The right and bottom edges never pass the left and top ones: in a bar 6 wide with a margin
    // of 4, both sides end at 4 and the width is zero.
    const Platform::Rect place{client.left + mx, client.top + my, std::max(client.right - mx, client.left + mx),
                               std::max(client.bottom - my, client.top + my)};
    text->Move(place);
    text->Show(Platform::ShowMode::Show);
    ShowToolPrompt();
}

Platform::Rect StatusBar::GetTextRect() const {
    return text && text->IsCreated() ? text->GetRectInParent() : Platform::Rect{};
}

void StatusBar::OnSize(Platform::Size) {
    Invalidate();
    Layout();
}

void StatusBar::OnPaint(Canvas& target) {
    BarsLocal::PaintComposed(*this, target, [](Canvas&) {});
}

bool StatusBar::OnCommand(int32_t id, int32_t code, Platform::WindowId source) {
    if (Window* parent = GetParent()) {
        // The command goes on unchanged, and it counts as handled here whatever the parent makes
        // of it.
        parent->Send(Platform::MessageKind::Command, id, code, source);
    }
    return true;
}

bool StatusBar::OnControlColour(Platform::ControlColour& request) {
    const UISkin* skin = UISkin::Get();
    if (!skin || !request.canvas) {
        return false;
    }
    // The skin gets the child's own canvas, and the brush left in the request is what the child
    // then fills its background with.
    request.brush = skin->OnCtlColor(*request.canvas, Window::FromId(request.control), request.kind);
    return true;
}
