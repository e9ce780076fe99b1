// The process-wide language state: the language table "Languages.csv", the
// current and backup string files, the code page of the language, and the
// text lookup MyLoadString with its cache, fall-back file and escapes.
//
// A string file is a text file of "key = text" lines; ';' and '[' lines are
// skipped. Escapes (when asked for): "\r\n" and "\n" -> line feed, "\t" ->
// tab, "\"" -> '"', "\#" -> '#'. Folders set here get a trailing '/' when they
// end in neither '/' nor '\'. The setters are meant for start-up; the lookups
// may be called from any thread (one lock serialises them and the cache).
#pragma once

// Columns of "Languages.csv" that name string files.
enum StringFileFields
{
    kStringFileMain = 2,          // the main program's string file
    kStringFileUtilities = 3,     // the utility library's string file
    kStringFileEngine = 4,        // the sound engine's string file
    kStringFileEngineSecond = 5,  // the second file handed to the sound engine
};

// Looks the language up in "Languages.csv", makes its code page (column 9)
// current and passes it to SetCodePageForFiles.
void SetLanguage(char* language);
void SetStringFile(char* path);
void SetLanguageFile(const char* path);
void SetBackupStringFile(char* path);
void SetLanguageFolderLocation(char* folder);
void SetMasterLanguageFileFolder(char* folder);
void OverrideUtilitiesStringFile(char* path);
// The utility library's own string file ("utility-strings.ini" beside the
// program unless overridden), for MyLoadString's explicit file argument.
char* GetUtilitiesStringFile();
char* GetStringFile();

// The language folder location followed by the file named in column field of
// the language's record (or of the last default record); out holds 260 bytes.
bool GetStringFileFromLanguage(char* language, StringFileFields field, char* out, bool defaultOnly);
int GetNumberOfLanguageStringFiles();
bool GetLanguageName(int index, char* out, int size);
unsigned char GetCharsetFromLanguage(char* language);
unsigned int GetCodePageFromLanguage(char* language);
unsigned int GetCurrentCodePage();

// Delivers the text of key (or the key itself when no file holds it) into out
// (size bytes, at least 1) and returns its length. Texts of the current and
// backup files are cached whole; cutting and escapes apply per call.
int MyLoadString(const char* key, char* out, int size, char* file = nullptr, bool escapes = false);
// The same converted with the current code page into size wide characters;
// returns the narrow length.
int MyLoadStringW(const char* key, wchar_t* out, int size, char* file = nullptr, bool escapes = false);
// The text as a number; the default when no file holds the key or its text is empty.
int MyLoadString_ToInt(const char* key, int defaultValue, char* file = nullptr, bool escapes = false);
double MyLoadString_ToDouble(const char* key, double defaultValue, char* file = nullptr, bool escapes = false);
// Reads key from the section "Strings" of the current string file, the key
// itself being the default; 1 when the delivered text is not empty.
int LoadLanguageString(const char* key, char* out, unsigned long size);
// The same with "\n" -> CR LF and "\t" -> tab.
int LoadLanguageStringFormatted(const char* key, char* out, unsigned long size);
