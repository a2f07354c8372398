// Resource identifiers of the program.
#define IDI_APP_ICON 101
