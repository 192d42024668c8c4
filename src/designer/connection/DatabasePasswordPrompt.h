#pragma once

// Makes the database connections ask the user for a password the client's own settings do
// not give (a dialog over the active window). Asked once per session per connection.
void installDatabasePasswordPrompt();
