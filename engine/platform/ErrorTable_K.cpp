/*
 * Keeps a table of system error messages by language and error code, and looks them up.
 * InitTabError fills it from the rows below and must run before GetStringTabError can return real
 * messages; until then a valid request gets the placeholder text. The table holds only pointers to
 * string literals, so callers must neither free nor modify what they receive.
 */
#include "engine/platform/ErrorTable_K.h"

#include "engine/core/Exception_K.h"

namespace {

// Static storage starts out as nulls, and a null entry is what the lookup recognises as having no
// message.
const char* ErrorTabLang[LANG_COUNT][SYSERR_COUNT];

constexpr const char* kNoText = "Add an Error message in ErrorLangugage_K";
// What the box says when a manager fails to start: one text for every
// language, as the failing manager is named by its class anyway.
constexpr const char* kStartup = "%s could not start.";

// The rows are initialised by position and the three texts share one type, so swapping two of them
// would still compile and show the wrong message.
struct Row {
  LanguageEnum_K language;
  const char* insert;      // no disc, wrong disc
  const char* unreadable;  // disc unreadable
  const char* fatal;
};

// The insert texts keep their %s, which the caller has to fill in. The ~ and | marks are likewise
// returned as they stand. A language without a row here gets only the startup text.
const Row kRows[] = {
    {LANG_ENGLISH, "Please insert~ the %s Game Disc.",
     "The Game Disc could not be read.~ Please read the Wii operations manual~ for more information.",
     "An error has occurred.~ Press the Eject Button, remove~ the Game Disc,~ and turn the power OFF.~ Please read "
     "the Wii operations~ manual for more information"},
    {LANG_FRENCH, "Veuillez insérer~ le disque %s.",
     "Impossible de lire le disque.~ Veuillez vous référer au~ mode d'emploi Wii~ pour plus de détails.",
     "Une erreur est survenue.~ Appuyez sur le bouton EJECT,~ retirez le disque et éteignez la console.~ Veuillez "
     "vous référer au mode d'emploi~ Wii pour plus de détails."},
    {LANG_SPANISH, "Inserta el disco~ de %s.",
     "No se puede leer el disco.~ Consulta el manual de instrucciones~ de la consola Wii para obtener~ más "
     "información.",
     "Se ha producido un error.~ Pulsa el Botón EJECT, extrae~ el disco y apaga la consola.~ Consulta el manual de "
     "instrucciones~ de la consola Wii para~ obtener más información."},
    {LANG_GERMAN, "Bitte schiebe~ die %s-Disc ein.",
     "Diese Disc kann nicht~ gelesen werden.~ Bitte lies die~ Wii-Bedienungsanleitung,~ um weitere Informationen~ "
     "zu erhalten.",
     "Ein Fehler ist aufgetreten.~ Drucke den Ausgabeknopf,~ entnimm die Disc und schalte~ die Wii-Konsole aus.~ "
     "Bitte lies die~ Wii-Bedienungsanleitung,~ um weitere Informationen~ zu erhalten."},
    {LANG_ITALIAN, "Inserisci il disco~ di %s.",
     "Impossibile leggere il disco.~ Per maggiori informazioni,~ consulta il manuale di istruzioni~ della console "
     "Wii.",
     "Si è verificato un errore.~ Premi il pulsante EJECT,~ estrai il disco e spegni la console.~ Per maggiori "
     "informazioni,~ consulta il manuale di istruzioni~ della console Wii."},
    {LANG_DUTCH, "Voer disk van %s in.",
     "De disk kan niet worden gelezen.~ Lees de Wii-handleiding~ voor meer informatie.",
     "Er is een fout opgetreden.~ Druk op de EJECT-knop,~ verwijder de disk en zet~ het Wii-systeem uit.~ Lees de "
     "handleiding~ voor meer informatie."},
    // Our own wording, kept as UTF-8.
    {LANG_JAPANESE, "「%s」の|ディスクを挿入してください。",
     "ディスクを読み込めませんでした。|くわしくはWii本体の|取扱説明書をお読みください。",
     "エラーが発生しました。|イジェクトボタンを押して|ディスクを取り出し、|本体の電源をOFFにしてください。|"
     "くわしくはWii本体の|取扱説明書をお読みください。"},
};

}  // namespace

void InitTabError() {
  // Clearing first makes a repeated call start afresh, with no entry surviving from an earlier
  // fill.
  for (auto& row : ErrorTabLang)
    for (const char*& text : row) text = nullptr;
  for (const Row& r : kRows) {
    const char** row = ErrorTabLang[r.language];
    // A single space is not null, so these two codes return a blank text instead of the
    // placeholder.
    row[1] = row[5] = " ";
    row[SYSERR_NO_DISC] = row[SYSERR_WRONG_DISC] = r.insert;
    row[SYSERR_DISC_UNREADABLE] = r.unreadable;
    row[SYSERR_FATAL] = r.fatal;
  }
  // Runs over the whole table rather than kRows, so languages without a row get this text too.
  for (auto& row : ErrorTabLang) row[SYSERR_STARTUP] = kStartup;
}

const char* GetStringTabError(LanguageEnum_K language, SystemHdlError error) {
  // Both arguments are checked at each end before they index the table, since an enum can carry a
  // value outside its named ones. LANG_COUNT itself is already out of range.
  if (language < 0 || language >= LANG_COUNT) {
    ExceptionFonc_K("Language<LANG_COUNT", "ErrorLanguage_K", __LINE__, "Error StringTabError",
                    static_cast<unsigned long>(language));
    return kNoText;
  }
  if (error < 0 || error >= SYSERR_COUNT) {
    ExceptionFonc_K("Error<type_error_count", "ErrorLanguage_K", __LINE__, "Error StringTabError",
                    static_cast<unsigned long>(error));
    return kNoText;
  }
  // British English has no row of its own and borrows the other English one. Without this step its
  // disc errors would find null entries and return the placeholder.
  if (language == LANG_ENGLISH_UK) language = LANG_ENGLISH;
  const char* text = ErrorTabLang[language][error];
  return text ? text : kNoText;
}
