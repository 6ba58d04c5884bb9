// The pages of the pond wizard and the house wizard: a welcome page, a page with the style picture and
// a finish page that adds the style's objects to the garden as one undoable step, centred in the garden,
// with the move tool chosen so that the user can drag them into place.
#pragma once

#include "ui/StylePicture.h"
#include "ui/WizardPage.h"

#include <string>

// A page that shows static texts only and sets the wizard's caption; on a welcome or finish page, the
// wizard's picture (a skin bitmap) beside them.
class CaptionPage : public WizardPage {
public:
    CaptionPage(int32_t templateId, Platform::Window* parent, int32_t captionString, int32_t sidePicture = 0);
    bool OnCreated() override;
    void OnSetActive() override;

private:
    int32_t captionString;
    int32_t sidePicture;
};

// The page with the style picture (in place of ControlId::StylePlaceholder), starting at the default style.
class StyleChoicePage : public CaptionPage {
public:
    StyleChoicePage(int32_t templateId, Platform::Window* parent, int32_t captionString, StylePicture::Variant variant,
                    std::string defaultFile);
    const std::string& GetStyleFile() const { return picture.GetFile(); }
    StylePicture& GetPicture() { return picture; }

    static constexpr int32_t PictureId = 4322;

protected:
    bool OnInitDialog() override;
    void OnLButtonDown(const Platform::MouseEvent& mouse) override;

private:
    StylePicture picture;
    std::string defaultFile;
};

// The finish page of the pond or the house wizard: the objects of the style chosen on page 1.
class StyleFinishPage : public CaptionPage {
public:
    StyleFinishPage(int32_t templateId, Platform::Window* parent, int32_t captionString, int32_t sidePicture,
                    int32_t firstClass, int32_t secondClass);
    bool OnWizardFinish() override;

private:
    int32_t firstClass;
    int32_t secondClass;
};

constexpr const char* DefaultPondStyle = "data\\pond\\pond1.sty";
constexpr const char* DefaultHouseStyle = "data\\building\\style\\house1.sty";

class PondWelcomePage : public CaptionPage {
public:
    explicit PondWelcomePage(Platform::Window* parent);
};
class PondStylePage : public StyleChoicePage {
public:
    explicit PondStylePage(Platform::Window* parent);
};
class PondFinishPage : public StyleFinishPage {
public:
    explicit PondFinishPage(Platform::Window* parent);
};
class HouseWelcomePage : public CaptionPage {
public:
    explicit HouseWelcomePage(Platform::Window* parent);
};
class HouseStylePage : public StyleChoicePage {
public:
    explicit HouseStylePage(Platform::Window* parent);
};
class HouseFinishPage : public StyleFinishPage {
public:
    explicit HouseFinishPage(Platform::Window* parent);
};
