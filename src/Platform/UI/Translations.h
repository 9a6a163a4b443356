#pragma once

// Qt's own texts (standard buttons, the text fields' and the web engine's context menus) in the
// client's language, from the translations Qt installs (Debian's qt6-translations-l10n).
namespace Translations {
// Installs the translators once; false when Qt's translations are not installed (the texts stay
// English).
bool installToolkit();
} // namespace Translations
