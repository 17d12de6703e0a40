/*
 * Packs a text, an optional link after a tab and an optional image path into one share request.
 */
#include "engine/services.h"

namespace wr {

ShareAction buildShareAction(const std::string& text, const std::string& link, const std::string& imagePath) {
    ShareAction action;
    action.text = link.empty() ? text : text + "\t" + link;
    action.attachment = imagePath;
    action.contentType = imagePath.empty() ? "text/plain" : "image/png";
    return action;
}

}  // namespace wr
