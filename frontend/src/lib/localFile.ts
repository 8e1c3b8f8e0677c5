// Addresses of pictures, skins and files served by the back end's local-file handler.
import { localFileUrl } from '../bridge';

export const localFileIconUrl = (path: string) => localFileUrl('icon', path);
export const localFileSkinUrl = (path: string) => localFileUrl('skin', path);
export const localFileFileUrl = (path: string, stream?: number) => localFileUrl('file', path, stream);
