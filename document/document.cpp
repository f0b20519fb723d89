/*
 * Adds a page's position to its document's name for the user.
 */
#include "document/document.h"

std::string PageName(const std::string& document_name, const Document* document, int page) {
  // The null test comes first because has_pages() reads the document's fields.
  if (document == nullptr || !document->has_pages()) return document_name;
  return document_name + ", page " + std::to_string(page + 1) + " of " +
         std::to_string(document->page_count());
}
