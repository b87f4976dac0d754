// Failures from the host arrive as text: "{Name}Error: {message}" becomes an error whose
// name is "{Name}Error"; any other text is a plain Error.

const NAMED_ERROR = /^([A-Z][A-Za-z]*Error): ([\s\S]*)$/;

export class HostError extends Error {
  constructor(name: string, message: string) {
    super(message);
    this.name = name;
  }
}

export function errorFromHost(text: string): Error {
  const match = NAMED_ERROR.exec(text);
  if (match) return new HostError(match[1], match[2]);
  return new Error(text);
}

export function bridgeUnavailable(command: string): Error {
  return new Error(`Native bridge unavailable (op: ${command})`);
}
