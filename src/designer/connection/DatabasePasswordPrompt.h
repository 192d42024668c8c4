#pragma once

// Makes the database connections ask the user for a password the client's own settings do
// not give (a dialog over the active window). Asked once per session per connection. Also asks,
// once per server, whether the client's own password may go to a server not yet approved.
void installDatabasePasswordPrompt();
