#pragma once
// Asks the rating prompt's question in an alert, and opens its review page
// in the desktop's browser.
namespace quovan {

void installRatingPromptAlert();

} // namespace quovan
