#pragma once
// The texts the Windows program shows by itself, where the application does not run (a later start
// whose first copy is not answering). They come from the message catalogue at build time (gen_l10n
// --plain writes them into host_texts_data.h), in every catalogue language, and are chosen by the
// user's interface languages as the application chooses its catalogue.

#include <string>
#include <vector>

enum class HostText { RunningNotAnswering, RunningNotAnsweringLinkKept };

// The catalogue class for the interface languages `preferred` (language tags such as "de-DE" or
// "zh-Hant-TW", the most preferred first): for the first tag whose language has a catalogue, the
// class with its language, script and country, else its language and script, else its language and
// country, else the first class of its language; English when no tag's language has one.
std::string HostLocaleFor(const std::vector<std::string>& preferred);
// The text in the catalogue class `locale` ("de", "zh_Hant_TW"); English for a class there is none of.
std::wstring HostTextIn(HostText text, const std::string& locale);
// The text in the user's interface language.
std::wstring HostTextForUser(HostText text);
