// Every host command the page may call, with its argument and reply types. The host has the
// same list in its command table; a name missing here cannot be invoked.

export interface HostCommands {
  app_info: { args: Record<string, never>; reply: { version: string; window: string } };
}

export type CommandName = keyof HostCommands;
export type CommandArgs<C extends CommandName> = HostCommands[C]["args"];
export type CommandReply<C extends CommandName> = HostCommands[C]["reply"];
