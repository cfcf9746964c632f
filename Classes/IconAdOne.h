// One tile of the promotion strip: downloads its icon, then shows it as a button with a caption
// and, for new apps, a badge.
#pragma once
#include "eng/Engine.h"
#include "eng/PictureDecoder.h"
#include <string>
#include <vector>

class IconAdOne : public eng::Sprite {
  public:
    /// A tile for one list entry (fields 1 to 4 are used; fewer than 6 fields give null) in
    /// slot 0..3. Autoreleased; its download is under way and keeps it alive until answered.
    /// `httpsOnly` (a list that came over HTTPS): a picture at any other address is not fetched
    /// and the slot stays blank, as browsers treat mixed content.
    static IconAdOne* create(std::vector<std::string> fields, int slot, bool httpsOnly = false);
    /// The picture's answer: the icon, caption and badge, or nothing if it is no usable picture.
    void onGetPng(eng::HttpClient* client, eng::HttpResponse* response);
    /// The tap: the button sound, then the link handed to the host as it is.
    static void clickIcon(const std::string& url);

    const std::string& getLinkUrl() const { return linkUrl; }

  protected:
    IconAdOne(std::string imageUrl, std::string linkUrl, std::string iconTitle, std::string newFlag,
              int slot);

  private:
    void startDownload();
    /// The decoded picture (empty if it failed): the button, caption and badge.
    void showPicture(eng::Pixels&& pixels);

    std::string imageUrl;
    std::string linkUrl;
    std::string iconTitle;
    std::string newFlag;
    int iconNo = 0;
};
