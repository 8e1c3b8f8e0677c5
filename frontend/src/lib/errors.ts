// Failures of back-end calls as the interface shows them.

// The text of a rejected call: the back end's own message when it sent one.
export function errorText(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  if (error && typeof error === 'object' && typeof (error as { message?: unknown }).message === 'string') {
    return (error as { message: string }).message;
  }
  return String(error);
}

// A command whose part of the back end is not in this build answers "<name> is not available: ...".
// Views show an empty or "not available" state for it instead of an error notification.
export function isNotAvailable(error: unknown): boolean {
  return / is not available\b/.test(errorText(error));
}
