import type { AddToast } from '../stores/toasts';

// What the shell hands every page.
export interface PageProps {
  addToast: AddToast;
}
